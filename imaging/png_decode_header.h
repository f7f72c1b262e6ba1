#pragma once
// Reads and checks the IHDR chunk.
#include <cstdint>
#include <span>

namespace velmora::png_decode {

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  bool interlaced = false;
};

// The header of IHDR data, or a Failure with the component's text when the
// header cannot be accepted: too short, a size of 0 or above 65535, a colour
// type and bit depth the standard does not allow together, or an unknown
// compression, filter or interlace method.
PngHeader ParseHeader(std::span<const std::uint8_t> data);

}  // namespace velmora::png_decode
