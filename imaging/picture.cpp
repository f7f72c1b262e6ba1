/*
 * Works out the gamma table and the row layout of a picture, and gives it its rows. AllocateRows
 * takes its sizes from RowsSizeOf, which builds on ColourStride and that on ColourRowBitsPerPixel,
 * so a change to the stored bits per pixel reaches the allocation too. Size and kind must be set
 * before the rows are allocated.
 */
#include "imaging/picture.h"

#include <cmath>

#include "base/memory_budget.h"
#include "imaging/png_messages.h"

namespace velmora {

std::array<std::uint8_t, 256> GammaTableFor(std::uint32_t g) {
  if (g == 0) return IdentityGamma();
  // The display exponent: a file gamma of 1/2.2 (45455) leaves samples as they are.
  const double exponent = 1.0 / (static_cast<double>(g) / 100000.0 * 2.2);
  std::array<std::uint8_t, 256> table{};
  // With g = 100000 the exponent is 1 / 2.2, so sample 128 becomes 186.
  for (int i = 1; i < 256; ++i) {
    // nearbyint rounds halves to even under the default rounding mode.
    const double v = std::nearbyint(std::pow(i / 255.0, exponent) * 255.0);
    table[i] = static_cast<std::uint8_t>(v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v));
  }
  table[0] = 0;
  return table;
}

int ColourRowBitsPerPixel(ColourType type, int bit_depth) {
  switch (type) {
    case ColourType::kGrey:
    case ColourType::kPalette:
      if (bit_depth == 2) return 4;  // widened to a 4-bit index
      return bit_depth == 16 ? 8 : bit_depth;
    case ColourType::kRgb:
    case ColourType::kRgbAlpha:
      // Samples of 16 bits are stored as 8, and alpha is not counted because it has its own rows.
      return 24;
    case ColourType::kGreyAlpha:
      return 8;
  }
  return 0;
}

std::size_t ColourStride(ColourType type, int bit_depth, std::size_t width) {
  const std::size_t bits =
      CheckedMul(width, static_cast<std::size_t>(ColourRowBitsPerPixel(type, bit_depth)));
  // Rounds up to whole 32-bit words: 5 RGB pixels are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes.
  return CheckedAdd(bits, 31) / 32 * 4;
}

RowsSize RowsSizeOf(const Picture& picture) {
  if (picture.width < 1 || picture.height < 1) return {};
  const auto width = static_cast<std::size_t>(picture.width);
  const auto height = static_cast<std::size_t>(picture.height);
  RowsSize size;
  size.stride = ColourStride(picture.colour_type, picture.bit_depth, width);
  size.colour = CheckedMul(size.stride, height);
  size.alpha = picture.HasAlphaRows() ? CheckedMul(width, height) : 0;
  return size;
}

void AllocateRows(Picture& picture, FirstWrites writes) {
  // The old rows go first, so a failure below leaves the picture without rows.
  picture.colour_stride = 0;
  picture.colour = ZeroedBuffer();
  picture.alpha = ZeroedBuffer();
  const RowsSize size = RowsSizeOf(picture);
  if (size.stride == 0) return;
  // Refused up front when the rows cannot fit, rather than killed half-way through them.
  CheckMemoryFor(CheckedAdd(size.colour, size.alpha), png_messages::kOutOfMemory, picture.memory);
  // Both buffers are built before either is moved in, so a throw cannot leave colour rows without
  // their alpha rows.
  ZeroedBuffer colour(size.colour, writes);
  ZeroedBuffer alpha(size.alpha, writes);
  picture.colour_stride = size.stride;
  picture.colour = std::move(colour);
  picture.alpha = std::move(alpha);
}

}  // namespace velmora
