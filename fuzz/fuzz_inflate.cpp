// Differential: the image data of one small PNG file inflated by the
// program's way (ISA-L, with zlib's second reading where it fails) and by
// zlib alone must leave the same text and the same rows; and where ISA-L
// alone loads the file, zlib alone must load it to the same rows. The first
// fuzzed byte picks the picture's shape (size up to 16 x 16, colour type,
// interlace), the second how the image data is cut into IDAT chunks; the
// rest is the zlib stream. Builds without ISA-L compare zlib with itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fuzz/fuzz_support.h"
#include "imaging/decode/chunk_crc.h"
#include "imaging/decode/png_decoder.h"
#include "imaging/png_format.h"

namespace {

using velmora::Picture;
using velmora::png_decode::InflateLibrary;
using Bytes = std::vector<std::uint8_t>;

void PutChunk(Bytes& file, const char* type, const std::uint8_t* data, std::size_t size) {
  std::uint8_t be[4];
  velmora::PutBe32(be, static_cast<std::uint32_t>(size));
  file.insert(file.end(), be, be + 4);
  const std::size_t body = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data, data + size);
  velmora::PutBe32(be, velmora::png_decode::ChunkCrc(0, file.data() + body, size + 4));
  file.insert(file.end(), be, be + 4);
}

Bytes MakeFile(const std::uint8_t* data, std::size_t size) {
  const unsigned shape = size > 0 ? data[0] : 0;
  const unsigned cut = size > 1 ? data[1] : 0;
  const std::size_t skip = std::min<std::size_t>(size, 2);
  data += skip;
  size -= skip;
  static constexpr std::uint8_t kColourTypes[4] = {0, 2, 3, 6};
  const std::uint8_t colour_type = kColourTypes[shape & 3];
  const std::uint32_t width = 1 + (shape >> 2 & 7) * 2;
  const std::uint32_t height = 1 + (shape >> 5 & 3) * 5;
  const bool interlaced = (shape & 0x80) != 0;

  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::uint8_t ihdr[13] = {};
  velmora::PutBe32(ihdr, width);
  velmora::PutBe32(ihdr + 4, height);
  ihdr[8] = 8;
  ihdr[9] = colour_type;
  ihdr[12] = interlaced ? 1 : 0;
  PutChunk(file, "IHDR", ihdr, sizeof ihdr);
  if (colour_type == 3) {
    const Bytes palette(768, 0x55);
    PutChunk(file, "PLTE", palette.data(), palette.size());
  }
  // Chunks of `cut` bytes, one chunk for 0.
  const std::size_t piece = cut == 0 ? std::max<std::size_t>(size, 1) : cut;
  for (std::size_t at = 0; at < size || at == 0; at += piece) {
    PutChunk(file, "IDAT", data + at, std::min(piece, size - at));
    if (size == 0) break;
  }
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

struct Outcome {
  std::string text;
  std::vector<std::uint8_t> colour, alpha;
  bool operator==(const Outcome&) const = default;
};

enum class Way { kProgram, kZlibOnly, kIsalOnly };

Outcome Decode(const Bytes& file, Way way) {
  std::size_t at = 0;
  const velmora::png_decode::ReadSome read = [&](std::uint8_t* buffer, std::size_t size) {
    const std::size_t n = std::min(size, file.size() - at);
    std::memcpy(buffer, file.data() + at, n);
    at += n;
    return n;
  };
  Picture picture;
  Outcome o;
  try {
    if (way == Way::kProgram) {
      velmora::DecodePng(velmora::PngFileSource{read, [&] { at = 0; }}, picture);
    } else {
      velmora::DecodePngWith(read, picture,
                             way == Way::kZlibOnly ? InflateLibrary::kZlib : InflateLibrary::kIsal);
    }
  } catch (const velmora::Failure& f) {
    o.text = f.Text();
  }
  o.colour.assign(picture.colour.data(), picture.colour.data() + picture.colour.size());
  o.alpha.assign(picture.alpha.data(), picture.alpha.data() + picture.alpha.size());
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const Bytes file = MakeFile(data, size);
  const Outcome zlib = Decode(file, Way::kZlibOnly);
  const Outcome program = Decode(file, Way::kProgram);
  FUZZ_CHECK(program == zlib);
  if (velmora::png_decode::InflaterBuilt(InflateLibrary::kIsal)) {
    const Outcome isal = Decode(file, Way::kIsalOnly);
    if (isal.text.empty()) FUZZ_CHECK(isal == zlib);
  }
  return 0;
}
