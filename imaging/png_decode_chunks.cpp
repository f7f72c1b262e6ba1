#include "imaging/png_decode_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length and type in front of a chunk's data; the CRC after it.
constexpr std::size_t kChunkHead = 8;
constexpr std::size_t kCrcBytes = 4;
// Lengths above this are not allowed by the standard; such a chunk cannot be whole.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;
constexpr std::size_t kReadAhead = 64 * 1024;
// A chunk's buffer grows by at least this much at a time, and at most doubles,
// so that a declared length is only paid for as the file bears it out.
constexpr std::size_t kFirstChunkRoom = 1024 * 1024;

}  // namespace

std::uint32_t ReadBe32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

ChunkReader::ChunkReader(ReadSome source)
    : source_(std::move(source)),
      ahead_(std::make_unique_for_overwrite<std::uint8_t[]>(kReadAhead)) {}

std::size_t ChunkReader::Pull(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (ahead_pos_ == ahead_end_) {
      // A large request goes straight into place; a small one fills the read-ahead.
      if (size - done >= kReadAhead) {
        const std::size_t got = source_(out + done, size - done);
        if (got == 0) break;
        done += got;
        continue;
      }
      ahead_pos_ = 0;
      ahead_end_ = source_(ahead_.get(), kReadAhead);
      if (ahead_end_ == 0) break;
    }
    const std::size_t n = std::min(size - done, ahead_end_ - ahead_pos_);
    std::memcpy(out + done, ahead_.get() + ahead_pos_, n);
    ahead_pos_ += n;
    done += n;
  }
  return done;
}

void ChunkReader::Reserve(std::size_t size, std::size_t kept) {
  if (size <= chunk_capacity_) return;
  auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  if (kept > 0) std::memcpy(bigger.get(), chunk_.get(), kept);
  chunk_ = std::move(bigger);
  chunk_capacity_ = size;
}

bool ChunkReader::ReadSignature() {
  std::array<std::uint8_t, kSignature.size()> start{};
  return Pull(start.data(), start.size()) == start.size() && start == kSignature;
}

PngChunk ChunkReader::Next() {
  std::array<std::uint8_t, kChunkHead> head{};
  const std::size_t head_got = Pull(head.data(), head.size());
  if (head_got == 0) throw Failure(png_messages::kUnexpectedEnd);
  if (head_got < head.size()) throw Failure(png_messages::kCrcError);
  const std::uint32_t length = ReadBe32(head.data());
  if (length > kMaxChunkLength) throw Failure(png_messages::kCrcError);

  // The data and its CRC, read in growing steps until all are in or the source ends.
  const std::size_t need = std::size_t{length} + kCrcBytes;
  std::size_t have = 0;
  while (have < need) {
    const std::size_t room = std::min(need, std::max(kFirstChunkRoom, 2 * have));
    Reserve(room, have);
    const std::size_t got = Pull(chunk_.get() + have, room - have);
    have += got;
    if (have < room) break;
  }
  if (have < need) throw Failure(png_messages::kCrcError);

  // The CRC covers the type and the data. zlib's crc32 takes uInt lengths,
  // which hold any allowed chunk length.
  uLong crc = crc32(0L, head.data() + 4, 4);
  crc = crc32(crc, chunk_.get(), static_cast<uInt>(length));
  if (static_cast<std::uint32_t>(crc) != ReadBe32(chunk_.get() + length)) {
    throw Failure(png_messages::kCrcError);
  }
  return PngChunk{ReadBe32(head.data() + 4), std::span<const std::uint8_t>(chunk_.get(), length)};
}

}  // namespace velmora::png_decode
