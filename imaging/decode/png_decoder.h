#pragma once
// Decodes a PNG file into a picture, chunk by chunk as they are read.
#include <functional>

#include "imaging/decode/png_decode_chunks.h"
#include "imaging/decode/png_inflater.h"
#include "imaging/picture.h"

namespace velmora {

// A PNG file's bytes, read in order, and from the first byte again.
struct PngFileSource {
  png_decode::ReadSome read;
  // Back to the first byte; throws Failure where the source cannot go back.
  std::function<void()> rewind;
};

// `picture` must be empty. Throws Failure with the component's text. Until
// the IHDR chunk is accepted the picture stays empty; after that it has the
// file's size and kind, and a later failure leaves the rows decoded so far in
// place, every other byte 0.
//
// The program's inflater decodes the image data (ProgramInflater). Where
// that is ISA-L, a file that fails once its image data has begun is decoded
// again by zlib, whose rows and text stand: ISA-L cannot say exactly where in
// its output a fault lies. Huffman codes that do not use up their code space,
// which ISA-L would pass and zlib refuses, count as such a fault (see
// DeflateCodeCheck). So both builds leave the same rows and texts behind
// every file.
void DecodePng(const PngFileSource& file, Picture& picture);

// The same with `library` alone inflating, and no second reading.
void DecodePngWith(const png_decode::ReadSome& file, Picture& picture,
                   png_decode::InflateLibrary library);

}  // namespace velmora
