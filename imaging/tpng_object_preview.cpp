/*
 * Serves a picture's rows either straight from the image or from a buffer filled band by band. The
 * constructor raises the drawing's failures first, then leaves drawing_ null for an image read in
 * place, or sets up the buffer and one flag per band. Row sends a band not yet drawn through
 * DrawBand, which works under a mutex; once its flag is set, later reads skip the lock.
 */
#include "imaging/tpng_object_preview.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "imaging/bitmap.h"

namespace velmora {
namespace {

// An RGB picture whose drawing copies its colour rows unchanged: no colour
// key, and a row layout the bitmap shares (3 bytes a pixel, padded to 4).
bool ReadsInPlace(const TPNGObject& image) {
  return image.Type() == ColourType::kRgb && image.TransparencyKind() == Transparency::kNone &&
         image.ColourStride() == Bitmap::StrideOf(image.PictureWidth());
}

constexpr std::size_t kPageBytes = 4096;

std::int32_t BandsOf(std::int32_t height, std::int32_t band_rows) {
  return (height + band_rows - 1) / band_rows;
}

}  // namespace

PreviewCopy::PreviewCopy(const TPNGObject& image, Colours colours, const MemoryBudget& memory)
    : image_(image) {
  // Checked in the order drawing the whole copy meets them.
  const int depth = colours == Colours::kExact ? 24 : image.RenderDepth();
  auto drawing = std::make_unique<PictureDrawing>(image, depth);
  width_ = std::max(image.PictureWidth(), 0);
  height_ = std::max(image.PictureHeight(), 0);
  if (Empty()) return;
  if (ReadsInPlace(image)) {
    // Nothing is allocated here, but a size the bitmap would refuse still fails as it would for a
    // drawn copy.
    Bitmap::CheckCanMake(width_, height_, memory);
    stride_ = image.ColourStride();
    return;
  }
  pixels_ = Bitmap::UntouchedPixels(width_, height_, memory);
  // Done before any band is drawn, so a bad palette index fails here and not in a later Row call.
  drawing->CheckIndices();
  stride_ = Bitmap::StrideOf(width_);
  // At width 100 the stride is 300, giving 4096 / 300 = 13 rows; a stride above 4096 gives 1.
  band_rows_ = static_cast<std::int32_t>(std::max<std::size_t>(1, kPageBytes / stride_));
  drawing_ = std::move(drawing);
  const std::int32_t bands = BandsOf(height_, band_rows_);
  band_drawn_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(bands));
  for (std::int32_t b = 0; b < bands; ++b) band_drawn_[b].store(false, std::memory_order_relaxed);
}

const std::uint8_t* PreviewCopy::Row(std::int32_t r) const {
  if (r < 0 || r >= height_) throw std::out_of_range("preview row out of range");
  if (drawing_ == nullptr) return image_.ColourRow(r);
  const std::int32_t band = r / band_rows_;
  // Acquire pairs with the release store in DrawBand: a thread that sees true also sees the band's
  // finished bytes.
  if (!band_drawn_[band].load(std::memory_order_acquire)) DrawBand(band);
  return pixels_.data() + stride_ * static_cast<std::size_t>(r);
}

void PreviewCopy::DrawBand(std::int32_t band) const {
  const std::lock_guard<std::mutex> lock(drawing_band_);
  // Another thread may have drawn the band during the wait for the lock; clearing it again would
  // spoil rows already handed out.
  if (band_drawn_[band].load(std::memory_order_relaxed)) return;
  const std::int32_t first = band * band_rows_;
  const std::int32_t end = std::min(first + band_rows_, height_);
  std::uint8_t* rows = pixels_.data() + stride_ * static_cast<std::size_t>(first);
  // Onto white, as a new bitmap is.
  std::memset(rows, 255, stride_ * static_cast<std::size_t>(end - first));
  drawing_->Draw(pixels_.data(), stride_, first, end);
  band_drawn_[band].store(true, std::memory_order_release);
}

std::int32_t PreviewCopy::RowsDrawn() const {
  if (drawing_ == nullptr) return 0;
  std::int32_t rows = 0;
  const std::int32_t bands = BandsOf(height_, band_rows_);
  for (std::int32_t b = 0; b < bands; ++b) {
    if (band_drawn_[b].load(std::memory_order_acquire)) {
      rows += std::min(band_rows_, height_ - b * band_rows_);
    }
  }
  return rows;
}

}  // namespace velmora
