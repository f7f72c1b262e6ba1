#pragma once
// Facts of the PNG format itself, each written once for the decoder and the
// encoder alike: the signature, the header, the size of a row of samples,
// and the big-endian numbers of chunk lengths, CRCs and header fields.
#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1A, '\n'};

// The IHDR fields the component reads and writes; compression and filter
// method are always 0.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 8;
  int colour_type = 6;
  bool interlaced = false;
};

// Whether the PNG standard allows this colour type with this bit depth.
bool IsValidTypeAndDepth(int colour_type, int bit_depth);

// Bits of one pixel in a PNG row: samples per pixel times the bit depth.
int PngBitsPerPixel(int colour_type, int bit_depth);
// Bytes of a PNG row of `width` pixels, without its filter byte.
std::size_t PngRowBytes(std::uint32_t width, int bits_per_pixel);
// The filters' pixel distance: whole bytes per pixel, at least 1.
std::size_t PngPixelDistance(int bits_per_pixel);

std::uint32_t ReadBe32(const std::uint8_t* p);
void PutBe32(std::uint8_t* p, std::uint32_t v);

}  // namespace velmora
