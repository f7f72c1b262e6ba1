#include "imaging/decode/png_decoder.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "base/failure.h"
#include "imaging/decode/png_decode_chunks.h"
#include "imaging/decode/png_decode_header.h"
#include "imaging/decode/png_decode_image.h"
#include "imaging/picture.h"
#include "imaging/png_messages.h"
#include "imaging/zeroed_buffer.h"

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

// The most of a chunk's data the decoder ever interprets (a whole palette)
// and one byte more: a longer chunk of a kind it reads fails for its length
// alone, so its data need not be kept.
constexpr std::size_t kMaxKept = kMaxPaletteBytes + 1;

// Reads the data of a chunk the decoder interprets, CRC checked, keeping its
// first kMaxKept bytes in `kept`: a chunk that claims more costs no more.
std::span<const std::uint8_t> ReadKept(png_decode::ChunkReader& reader,
                                       const png_decode::ChunkHead& head,
                                       std::vector<std::uint8_t>& kept) {
  kept.clear();
  reader.ReadData(head, [&kept](std::span<const std::uint8_t> piece) {
    const std::size_t room = kMaxKept - std::min(kMaxKept, kept.size());
    kept.insert(kept.end(), piece.begin(), piece.begin() + std::min(room, piece.size()));
  });
  return kept;
}

void SkipPiece(std::span<const std::uint8_t>) {}

// Rows arrive in order unless interlaced, each written whole: the decode
// clears the rows it did not reach when it fails, so they need not be zeroed
// first. An interlaced file's first passes reach rows all over the picture:
// where they are large, only the pages written may cost, so that a file that
// holds just its first pass costs an eighth of them. Smaller ones are all
// written soon enough to take the pages a whole picture would.
constexpr std::size_t kMostInterlacedRowsAsWhole = std::size_t{64} << 20;

FirstWrites RowsFirstWrites(const Picture& picture) {
  if (!picture.interlaced) return FirstWrites::kEveryByteInOrder;
  const RowsSize size = RowsSizeOf(picture);
  return CheckedAdd(size.colour, size.alpha) <= kMostInterlacedRowsAsWhole
             ? FirstWrites::kFrontToBack
             : FirstWrites::kScattered;
}

// Gives the picture the header's size and kind, with zeroed rows. Built
// aside and adopted whole, so a picture without memory for its rows stays empty.
void AcceptHeader(const PngHeader& h, Picture& picture) {
  Picture accepted;
  accepted.has_header = true;
  accepted.width = static_cast<std::int32_t>(h.width);
  accepted.height = static_cast<std::int32_t>(h.height);
  accepted.colour_type = static_cast<ColourType>(h.colour_type);
  accepted.bit_depth = h.bit_depth;
  accepted.interlaced = h.interlaced;
  accepted.gamma = IdentityGamma();
  accepted.compression_level = picture.compression_level;
  accepted.memory = picture.memory;
  AllocateRows(accepted, RowsFirstWrites(accepted));
  picture = std::move(accepted);
}

using GammaTable = std::array<std::uint8_t, 256>;

void ReadPalette(std::span<const std::uint8_t> data, const GammaTable& gamma, Picture& picture) {
  if (data.size() % 3 != 0 || data.size() > kMaxPaletteBytes) throw Failure(msg::kInvalidPalette);
  picture.palette.clear();
  for (std::size_t i = 0; i < data.size(); i += 3) {
    picture.palette.push_back(Rgb{gamma[data[i]], gamma[data[i + 1]], gamma[data[i + 2]]});
  }
}

void ReadTransparency(std::span<const std::uint8_t> data, const GammaTable& gamma,
                      Picture& picture) {
  if (data.size() > kMaxTrnsBytes) throw Failure(msg::kInvalidPalette);
  picture.has_trns = true;
  picture.trns.assign(data.begin(), data.end());
  picture.trns_gamma = gamma;
}

void ReadGamma(std::span<const std::uint8_t> data, GammaTable& gamma) {
  // A gAMA chunk too short to hold its value says nothing.
  if (data.size() < 4) return;
  gamma = GammaTableFor(ReadBe32(data.data()));
}

// Decodes with one library; `image_data_began` tells whether the failure,
// if any, came once image data had reached the inflater.
void Decode(const png_decode::ReadSome& file, Picture& picture, png_decode::InflateLibrary library,
            bool& image_data_began) {
  image_data_began = false;
  png_decode::ChunkReader reader(file);
  if (!reader.ReadSignature()) throw Failure(msg::kInvalidSignature);

  std::vector<std::uint8_t> kept;
  const png_decode::ChunkHead first = reader.ReadHead();
  const std::span<const std::uint8_t> ihdr = ReadKept(reader, first, kept);
  if (first.type != kIhdr) throw Failure(msg::kIhdrNotFirst);
  AcceptHeader(png_decode::ParseHeader(ihdr), picture);

  // Made at the first IDAT chunk; the image data then runs until every row is
  // complete, and later IDAT chunks are skipped. Each chunk's data is
  // inflated as it is read.
  std::optional<png_decode::ImageDataDecoder> image;
  // The table a gAMA chunk sets acts on what the file holds after it: the
  // palette, the tRNS chunk and the image data each keep the one they met.
  GammaTable gamma = IdentityGamma();
  try {
    for (;;) {
      const png_decode::ChunkHead head = reader.ReadHead();
      if (head.type == kIdat) {
        reader.ReadData(head, [&](std::span<const std::uint8_t> piece) {
          if (!image) {
            picture.gamma = gamma;
            image_data_began = true;
            image.emplace(picture, library);
          }
          image->Feed(piece);
        });
        continue;
      }
      // Only the chunks read below keep their data; every other one is just
      // read through for its CRC.
      std::span<const std::uint8_t> data;
      if (head.type == kIhdr || head.type == kPlte || head.type == kTrns || head.type == kGama) {
        data = ReadKept(reader, head, kept);
      } else {
        reader.ReadData(head, SkipPiece);
      }
      if (image && !image->Complete()) throw Failure(msg::kMissingImageParts);
      switch (head.type) {
        case kIend:
          if (!image) throw Failure(msg::kNoImageData);
          return;
        case kIhdr:
          throw Failure(msg::kIhdrNotFirst);
        case kPlte:
          ReadPalette(data, gamma, picture);
          break;
        case kTrns:
          ReadTransparency(data, gamma, picture);
          break;
        case kGama:
          ReadGamma(data, gamma);
          break;
        default:
          // cHRM and every other ancillary chunk are not interpreted.
          if (png_decode::IsCritical(head.type)) throw Failure(msg::kUnknownCritical);
          break;
      }
    }
  } catch (...) {
    // The rows decoded before a failure stay, a row that waited for the one
    // after it among them, and the rest are zero. A failure the rows' thread
    // met in the image data read so far replaces this one: it comes first
    // in the file.
    std::exception_ptr failure = std::current_exception();
    try {
      if (image) image->Flush();
    } catch (...) {
      failure = std::current_exception();
    }
    if (image) image->StopBackingBeside();
    const std::size_t rows = image ? image->PlainRowsWritten() : 0;
    picture.colour.ZeroFrom(rows * picture.colour_stride);
    picture.alpha.ZeroFrom(rows * static_cast<std::size_t>(picture.width));
    std::rethrow_exception(failure);
  }
}

}  // namespace

void DecodePngWith(const png_decode::ReadSome& file, Picture& picture,
                   png_decode::InflateLibrary library) {
  bool image_data_began = false;
  Decode(file, picture, library, image_data_began);
}

void DecodePng(const PngFileSource& file, Picture& picture) {
  const png_decode::InflateLibrary library = png_decode::ProgramInflater();
  bool image_data_began = false;
  try {
    Decode(file.read, picture, library, image_data_began);
  } catch (const Failure&) {
    if (library == png_decode::InflateLibrary::kZlib || !image_data_began) throw;
    const std::exception_ptr failure = std::current_exception();
    try {
      file.rewind();
    } catch (const Failure&) {
      std::rethrow_exception(failure);  // no second reading: the first stands
    }
    Picture empty;
    empty.compression_level = picture.compression_level;
    picture = std::move(empty);
    Decode(file.read, picture, png_decode::InflateLibrary::kZlib, image_data_began);
  }
}

}  // namespace velmora
