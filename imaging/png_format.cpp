/*
 * Works out which type and depth pairs are allowed, how large a row is, and how 32-bit numbers are
 * laid out in bytes. The functions are stateless, and PngBitsPerPixel provides the figure that
 * both row size and pixel distance are computed from.
 */
#include "imaging/png_format.h"

namespace velmora {

bool IsValidTypeAndDepth(int colour_type, int bit_depth) {
  switch (colour_type) {
    case 0:
      return bit_depth == 1 || bit_depth == 2 || bit_depth == 4 || bit_depth == 8 ||
             bit_depth == 16;
    // Palette samples are indices into at most 256 entries, so 16 bits is not allowed.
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

int PngBitsPerPixel(int colour_type, int bit_depth) {
  switch (colour_type) {
    case 2:
      return 3 * bit_depth;
    case 4:
      return 2 * bit_depth;
    case 6:
      return 4 * bit_depth;
    default:  // grey and palette: one sample
      return bit_depth;
  }
}

std::size_t PngRowBytes(std::uint32_t width, int bits_per_pixel) {
  // At most 2^32 x 64 bits: no overflow in 64 bits.
  const std::uint64_t bits = std::uint64_t{width} * static_cast<std::uint64_t>(bits_per_pixel);
  // A partly filled last byte counts whole: 5 pixels at 2 bits are 10 bits, giving 17 / 8 = 2
  // bytes.
  return static_cast<std::size_t>((bits + 7) / 8);
}

std::size_t PngPixelDistance(int bits_per_pixel) {
  // Below 8 bits the division would give 0, making a byte its own neighbour; 64 bits give 8.
  return bits_per_pixel < 8 ? 1 : static_cast<std::size_t>(bits_per_pixel / 8);
}

std::uint32_t ReadBe32(const std::uint8_t* p) {
  // Widening before the shift keeps a first byte of 0x80 or more out of int's sign bit.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

void PutBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace velmora
