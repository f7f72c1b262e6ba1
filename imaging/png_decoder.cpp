#include "imaging/png_decoder.h"

#include <optional>

#include "base/failure.h"
#include "imaging/png_decode_chunks.h"
#include "imaging/png_decode_header.h"
#include "imaging/png_decode_image.h"
#include "imaging/png_messages.h"

namespace velmora {

namespace {

using png_decode::ChunkType;
namespace msg = png_messages;

constexpr std::uint32_t kIhdr = ChunkType("IHDR");
constexpr std::uint32_t kPlte = ChunkType("PLTE");
constexpr std::uint32_t kIdat = ChunkType("IDAT");
constexpr std::uint32_t kIend = ChunkType("IEND");
constexpr std::uint32_t kGama = ChunkType("gAMA");
constexpr std::uint32_t kTrns = ChunkType("tRNS");

constexpr std::size_t kMaxPaletteBytes = 768;
constexpr std::size_t kMaxTrnsBytes = 256;

// Gives the picture the header's size and kind, with zeroed rows.
void AcceptHeader(const png_decode::PngHeader& h, Picture& picture) {
  const auto type = static_cast<ColourType>(h.colour_type);
  const std::size_t bits =
      CheckedMul(h.width, static_cast<std::size_t>(ColourRowBitsPerPixel(type, h.bit_depth)));
  const std::size_t stride = CheckedAdd(bits, 31) / 32 * 4;
  // Rows arrive in order unless interlaced; an interlaced file's first passes
  // reach rows all over the picture, where only the written pages may cost.
  const FirstWrites writes = h.interlaced ? FirstWrites::kScattered : FirstWrites::kFrontToBack;
  ZeroedBuffer colour(CheckedMul(stride, h.height), writes);
  const bool has_alpha = type == ColourType::kGreyAlpha || type == ColourType::kRgbAlpha;
  ZeroedBuffer alpha(has_alpha ? CheckedMul(h.width, h.height) : 0, writes);

  picture.has_header = true;
  picture.width = static_cast<std::int32_t>(h.width);
  picture.height = static_cast<std::int32_t>(h.height);
  picture.colour_type = type;
  picture.bit_depth = h.bit_depth;
  picture.interlaced = h.interlaced;
  picture.gamma = IdentityGamma();
  picture.colour_stride = stride;
  picture.colour = std::move(colour);
  picture.alpha = std::move(alpha);
}

void ReadPalette(std::span<const std::uint8_t> data, Picture& picture) {
  if (data.size() % 3 != 0 || data.size() > kMaxPaletteBytes) throw Failure(msg::kInvalidPalette);
  picture.palette.clear();
  for (std::size_t i = 0; i < data.size(); i += 3) {
    picture.palette.push_back(
        Rgb{picture.gamma[data[i]], picture.gamma[data[i + 1]], picture.gamma[data[i + 2]]});
  }
}

void ReadTransparency(std::span<const std::uint8_t> data, Picture& picture) {
  if (data.size() > kMaxTrnsBytes) throw Failure(msg::kInvalidPalette);
  picture.has_trns = true;
  picture.trns.assign(data.begin(), data.end());
}

void ReadGamma(std::span<const std::uint8_t> data, Picture& picture) {
  // A gAMA chunk too short to hold its value says nothing.
  if (data.size() < 4) return;
  picture.gamma = GammaTableFor(png_decode::ReadBe32(data.data()));
}

}  // namespace

void DecodePng(const png_decode::ReadSome& file, Picture& picture) {
  png_decode::ChunkReader reader(file);
  if (!reader.ReadSignature()) throw Failure(msg::kInvalidSignature);

  const png_decode::PngChunk first = reader.Next();
  if (first.type != kIhdr) throw Failure(msg::kIhdrNotFirst);
  AcceptHeader(png_decode::ParseHeader(first.data), picture);

  // Made at the first IDAT chunk; the image data then runs until every row is
  // complete, and later IDAT chunks are skipped.
  std::optional<png_decode::ImageDataDecoder> image;
  for (;;) {
    const png_decode::PngChunk chunk = reader.Next();
    if (chunk.type == kIdat) {
      if (!image) image.emplace(picture);
      if (!image->Complete()) image->Feed(chunk.data);
      continue;
    }
    if (image && !image->Complete()) throw Failure(msg::kMissingImageParts);
    switch (chunk.type) {
      case kIend:
        if (!image) throw Failure(msg::kNoImageData);
        return;
      case kIhdr:
        throw Failure(msg::kIhdrNotFirst);
      case kPlte:
        ReadPalette(chunk.data, picture);
        break;
      case kTrns:
        ReadTransparency(chunk.data, picture);
        break;
      case kGama:
        ReadGamma(chunk.data, picture);
        break;
      default:
        // cHRM and every other ancillary chunk are not interpreted.
        if (png_decode::IsCritical(chunk.type)) throw Failure(msg::kUnknownCritical);
        break;
    }
  }
}

}  // namespace velmora
