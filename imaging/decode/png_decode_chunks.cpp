#include "imaging/decode/png_decode_chunks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "base/failure.h"
#include "imaging/decode/chunk_crc.h"
#include "imaging/png_format.h"
#include "imaging/png_messages.h"

namespace velmora::png_decode {

namespace {

// Length and type in front of a chunk's data; the CRC after it.
constexpr std::size_t kChunkHead = 8;
constexpr std::size_t kCrcBytes = 4;
// Lengths above this are not allowed by the standard; such a chunk cannot be whole.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// Large enough that image data of little compression reaches the inflater
// in pieces of many rows, small beside any picture worth the wait.
constexpr std::size_t kReadAhead = 512 * 1024;

// The read-ahead buffer of the last reader on this thread, kept for the next
// one: its pages are touched already, where a fresh one costs a page fault
// for every 4 KiB of the file read through it.
thread_local std::unique_ptr<std::uint8_t[]> kept_ahead;

std::unique_ptr<std::uint8_t[]> ReadAheadBuffer() {
  if (kept_ahead) return std::move(kept_ahead);
  return std::make_unique_for_overwrite<std::uint8_t[]>(kReadAhead);
}

}  // namespace

ChunkReader::ChunkReader(ReadSome source) : source_(std::move(source)), ahead_(ReadAheadBuffer()) {}

ChunkReader::~ChunkReader() {
  if (!kept_ahead) kept_ahead = std::move(ahead_);
}

std::span<const std::uint8_t> ChunkReader::PullPiece(std::size_t size) {
  if (ahead_pos_ == ahead_end_) {
    ahead_pos_ = 0;
    ahead_end_ = source_(ahead_.get(), kReadAhead);
  }
  const std::size_t n = std::min(size, ahead_end_ - ahead_pos_);
  const std::span<const std::uint8_t> piece(ahead_.get() + ahead_pos_, n);
  ahead_pos_ += n;
  return piece;
}

std::size_t ChunkReader::Pull(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::span<const std::uint8_t> piece = PullPiece(size - done);
    if (piece.empty()) break;
    std::memcpy(out + done, piece.data(), piece.size());
    done += piece.size();
  }
  return done;
}

bool ChunkReader::ReadSignature() {
  std::array<std::uint8_t, kPngSignature.size()> start{};
  return Pull(start.data(), start.size()) == start.size() && start == kPngSignature;
}

ChunkHead ChunkReader::ReadHead() {
  std::array<std::uint8_t, kChunkHead> head{};
  const std::size_t head_got = Pull(head.data(), head.size());
  if (head_got == 0) throw Failure(png_messages::kUnexpectedEnd);
  if (head_got < head.size()) throw Failure(png_messages::kCrcError);
  const std::uint32_t length = ReadBe32(head.data());
  if (length > kMaxChunkLength) throw Failure(png_messages::kCrcError);
  std::memcpy(type_bytes_, head.data() + 4, 4);
  return ChunkHead{ReadBe32(head.data() + 4), length};
}

void ChunkReader::ReadData(const ChunkHead& head, const TakePiece& take) {
  // The CRC covers the type and the data.
  std::uint32_t crc = ChunkCrc(0, type_bytes_, 4);
  std::exception_ptr held;
  std::size_t left = head.length;
  while (left > 0) {
    const std::span<const std::uint8_t> piece = PullPiece(left);
    if (piece.empty()) throw Failure(png_messages::kCrcError);
    crc = ChunkCrc(crc, piece.data(), piece.size());
    left -= piece.size();
    if (held) continue;
    try {
      take(piece);
    } catch (...) {
      held = std::current_exception();
    }
  }
  std::uint8_t stored[kCrcBytes];
  if (Pull(stored, kCrcBytes) < kCrcBytes || crc != ReadBe32(stored)) {
    throw Failure(png_messages::kCrcError);
  }
  if (held) std::rethrow_exception(held);
}

}  // namespace velmora::png_decode
