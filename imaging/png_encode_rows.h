#pragma once
// How a picture's stored rows become PNG sample rows for writing.
#include <cstdint>

#include "imaging/picture.h"
#include "imaging/png_encoder.h"

namespace velmora {

// The header a picture is written with: its own colour type and bit depth.
PngHeader EncodingHeaderFor(const Picture& picture);

// Row r of the picture as PNG samples (PngRowBytes of the header):
//   RGB and RGB with alpha   R, G, B (, A) from the stored B, G, R and alpha
//   grey of depth 2          each stored index / 5, packed at 2 bits
//   palette of depth 2       each stored 4-bit index packed at 2 bits
//   16-bit samples           the stored high byte in both bytes (x 257)
//   other kinds              the stored bytes as they stand
void EncodeRow(const Picture& picture, std::int32_t r, std::uint8_t* out);

}  // namespace velmora
