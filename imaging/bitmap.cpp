/*
 * Stores a picture as padded rows of B, G, R bytes in one buffer and keeps its colours within the
 * table of the current depth. SetDepth re-maps what is stored, SetPixel maps what comes in, and
 * SetSize and FillWhite add only white, which needs no mapping. Buffers come from NewPixels, which
 * turns each way of failing into a Failure text; its callers raise negative sizes to 0 first.
 */
#include "imaging/bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "base/failure.h"
#include "base/file_errors.h"
#include "base/memory_budget.h"
#include "imaging/colour_tables.h"

namespace velmora {
namespace {

// Bytes of one row of B, G, R pixels padded to a multiple of 4.
std::size_t StrideFor(std::int32_t width) {
  // Width 5 takes 15 bytes: (15 + 3) / 4 * 4 = 16. The checked steps throw Failure instead of
  // wrapping to a small stride.
  return CheckedMul(CheckedAdd(CheckedMul(static_cast<std::size_t>(width), 3), 3) / 4, 4);
}

std::uint32_t Key(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

}  // namespace

void Bitmap::SetDepth(int bits) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
    throw std::invalid_argument("bitmap depth must be 1, 4, 8 or 24");
  }
  // Stored bytes are 24-bit at any depth, so going up to 24 needs no rewrite, but colours lost to
  // an earlier reduction do not come back.
  const bool reduce = bits < 24 && bits != depth_;
  depth_ = bits;
  if (!reduce) return;
  // Pictures hold few distinct colours, so each is searched in the table once.
  const std::span<const Rgb> table = TableForDepth(bits);
  std::unordered_map<std::uint32_t, Rgb> reduced;
  for (std::int32_t y = 0; y < height_; ++y) {
    std::uint8_t* p = Row(y);
    for (std::int32_t x = 0; x < width_; ++x, p += 3) {
      const std::uint32_t key = Key(p[2], p[1], p[0]);
      auto it = reduced.find(key);
      if (it == reduced.end())
        it = reduced.emplace(key, Reduce(table, Rgb{p[2], p[1], p[0]})).first;
      p[0] = it->second.b;
      p[1] = it->second.g;
      p[2] = it->second.r;
    }
  }
}

// A bitmap that cannot be made gives the system's reason, or the resource text
// when its size is beyond what the process can get.
ZeroedBuffer Bitmap::NewPixels(std::int32_t width, std::int32_t height, const MemoryBudget& memory,
                               FirstWrites writes) {
  std::size_t size = 0;
  try {
    size = CheckedMul(StrideFor(width), static_cast<std::size_t>(height));
  } catch (const Failure&) {
    // The overflow's own text is replaced, so a size beyond any number reads the same as one
    // beyond the budget checked next.
    throw Failure(kNoSystemResourcesText);
  }
  CheckMemoryFor(size, kNoSystemResourcesText, memory);
  int error = 0;
  ZeroedBuffer pixels = ZeroedBuffer::Allocate(size, writes, error);
  if (error != 0) throw Failure(SystemReason(error));
  return pixels;
}

void Bitmap::CheckCanMake(std::int32_t width, std::int32_t height, const MemoryBudget& memory) {
  // The returned buffer is dropped at once; only a throw matters here.
  NewPixels(std::max(width, 0), std::max(height, 0), memory, FirstWrites::kFrontToBack);
}

ZeroedBuffer Bitmap::UntouchedPixels(std::int32_t width, std::int32_t height,
                                     const MemoryBudget& memory) {
  // Small pages: a band drawn costs its own pages, not a huge page's worth.
  return NewPixels(std::max(width, 0), std::max(height, 0), memory, FirstWrites::kScattered);
}

std::size_t Bitmap::StrideOf(std::int32_t width) { return StrideFor(std::max(width, 0)); }

void Bitmap::SetSize(std::int32_t width, std::int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const std::size_t stride = StrideFor(width);
  // The one step here meant to fail comes before any member changes, so a Failure leaves the old
  // picture whole.
  ZeroedBuffer pixels = NewPixels(width, height, memory_, FirstWrites::kFrontToBack);
  // White everywhere first (white is in every table), then the kept corner.
  if (!pixels.empty()) std::memset(pixels.data(), 255, pixels.size());
  const std::int32_t keep_rows = std::min(height, height_);
  const std::size_t keep_bytes = static_cast<std::size_t>(std::min(width, width_)) * 3;
  // Rows are copied singly because the strides can differ: going from width 5 to 6 changes 16
  // bytes to 20. Kept pixels already fit the depth's table.
  for (std::int32_t y = 0; y < keep_rows; ++y) {
    std::memcpy(pixels.data() + stride * static_cast<std::size_t>(y),
                pixels_.data() + stride_ * static_cast<std::size_t>(y), keep_bytes);
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  stride_ = stride;
}

void Bitmap::FillWhite() {
  if (!pixels_.empty()) std::memset(pixels_.data(), 255, pixels_.size());
}

std::uint8_t* Bitmap::Row(std::int32_t r) {
  // Writes through the returned pointer bypass the colour table; below 24 bits the caller must
  // store table colours itself.
  if (r < 0 || r >= height_) throw std::out_of_range("bitmap row out of range");
  return pixels_.data() + stride_ * static_cast<std::size_t>(r);
}

const std::uint8_t* Bitmap::Row(std::int32_t r) const {
  if (r < 0 || r >= height_) throw std::out_of_range("bitmap row out of range");
  return pixels_.data() + stride_ * static_cast<std::size_t>(r);
}

void Bitmap::SetPixel(std::int32_t x, std::int32_t y, std::uint8_t r, std::uint8_t g,
                      std::uint8_t b) {
  // Row checks only y; a column past the width would land in the padding or the next row.
  if (x < 0 || x >= width_) throw std::out_of_range("bitmap column out of range");
  // At depth 1, (200, 100, 50) is 52500 from black and 69075 from white in squared distance, so
  // black is stored. At 24 the table is empty and the colour passes unchanged.
  const Rgb c = Reduce(TableForDepth(depth_), Rgb{r, g, b});
  std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

}  // namespace velmora
