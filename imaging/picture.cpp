#include "imaging/picture.h"

#include <cmath>

namespace velmora {

std::array<std::uint8_t, 256> IdentityGamma() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  return table;
}

std::array<std::uint8_t, 256> GammaTableFor(std::uint32_t g) {
  if (g == 0) return IdentityGamma();
  // The display exponent: a file gamma of 1/2.2 (45455) leaves samples as they are.
  const double exponent = 1.0 / (static_cast<double>(g) / 100000.0 * 2.2);
  std::array<std::uint8_t, 256> table{};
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
      return 24;
    case ColourType::kGreyAlpha:
      return 8;
  }
  return 0;
}

bool IsValidTypeAndDepth(int colour_type, int bit_depth) {
  switch (colour_type) {
    case 0:
      return bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8 ||
             bit_depth == 16;
    case 3:
      return bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8;
    case 2:
    case 4:
    case 6:
      return bit_depth == 8 || bit_depth == 16;
    default:
      return false;
  }
}

}  // namespace velmora
