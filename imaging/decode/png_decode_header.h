#pragma once
// Reads and checks the IHDR chunk.
#include <cstdint>
#include <span>

#include "imaging/png_format.h"

namespace velmora::png_decode {

// The header of IHDR data, or a Failure with the component's text when the
// header cannot be accepted: too short, a size of 0 or above 65535, a colour
// type and bit depth the standard does not allow together, or an unknown
// compression, filter or interlace method.
PngHeader ParseHeader(std::span<const std::uint8_t> data);

}  // namespace velmora::png_decode
