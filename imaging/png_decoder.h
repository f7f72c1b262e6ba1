#pragma once
// Decodes a whole PNG file held in memory into a picture, chunk by chunk.
#include <cstdint>
#include <span>

#include "imaging/picture.h"

namespace velmora {

// `picture` must be empty. Throws Failure with the component's text. Until
// the IHDR chunk is accepted the picture stays empty; after that it has the
// file's size and kind, and a later failure leaves the rows decoded so far in
// place, every other byte 0.
void DecodePng(std::span<const std::uint8_t> file, Picture& picture);

}  // namespace velmora
