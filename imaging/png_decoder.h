#pragma once
// Decodes a PNG file into a picture, chunk by chunk as they are read.
#include "imaging/picture.h"
#include "imaging/png_decode_chunks.h"

namespace velmora {

// `picture` must be empty. Throws Failure with the component's text. Until
// the IHDR chunk is accepted the picture stays empty; after that it has the
// file's size and kind, and a later failure leaves the rows decoded so far in
// place, every other byte 0.
void DecodePng(const png_decode::ReadSome& file, Picture& picture);

}  // namespace velmora
