#include "imaging/png_decode_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "imaging/failure.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length, type and CRC around a chunk's data.
constexpr std::size_t kChunkOverhead = 12;
// Lengths above this are not allowed by the standard; such a chunk cannot be whole.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

}  // namespace

std::uint32_t ReadBe32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

bool HasPngSignature(std::span<const std::uint8_t> file) {
  return file.size() >= kSignature.size() &&
         std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

PngChunk ChunkReader::Next() {
  const std::size_t left = bytes_.size() - pos_;
  if (left == 0) throw Failure(png_messages::kUnexpectedEnd);
  if (left < kChunkOverhead) throw Failure(png_messages::kCrcError);
  const std::uint8_t* start = bytes_.data() + pos_;
  const std::uint32_t length = ReadBe32(start);
  if (length > kMaxChunkLength || length > left - kChunkOverhead) {
    throw Failure(png_messages::kCrcError);
  }
  // The CRC covers the type and the data. zlib's crc32 takes uInt lengths,
  // which hold any allowed chunk length.
  const uLong crc = crc32(0L, start + 4, static_cast<uInt>(length + 4));
  if (static_cast<std::uint32_t>(crc) != ReadBe32(start + 8 + length)) {
    throw Failure(png_messages::kCrcError);
  }
  pos_ += kChunkOverhead + length;
  return PngChunk{ReadBe32(start + 4), bytes_.subspan(pos_ - 4 - length, length)};
}

}  // namespace velmora::png_decode
