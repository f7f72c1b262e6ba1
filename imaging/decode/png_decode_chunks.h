#pragma once
// Reads a PNG file chunk by chunk from a byte source, checking each chunk's
// CRC. A chunk's data is handed on in pieces as it is read, so neither the
// file nor a whole chunk is ever kept in memory beside the picture it
// decodes into.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace velmora::png_decode {

// A chunk type as its four ASCII letters read big-endian ("IHDR" -> 0x49484452).
constexpr std::uint32_t ChunkType(const char (&name)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

// Critical chunks have an upper-case first letter (bit 5 of the first byte clear).
constexpr bool IsCritical(std::uint32_t type) { return (type & 0x20000000u) == 0; }

// Reads up to `size` bytes into `buffer` and says how many; 0 only at the end.
using ReadSome = std::function<std::size_t(std::uint8_t* buffer, std::size_t size)>;

// Takes one piece of a chunk's data; the piece is valid only during the call.
using TakePiece = std::function<void(std::span<const std::uint8_t> piece)>;

struct ChunkHead {
  std::uint32_t type = 0;
  std::uint32_t length = 0;
};

class ChunkReader {
 public:
  explicit ChunkReader(ReadSome source);
  // Keeps the read-ahead buffer for the thread's next reader.
  ~ChunkReader();
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // Whether the source starts with the 8-byte PNG signature; consumes it.
  bool ReadSignature();

  // The next chunk's length and type. Throws the unexpected-end failure when
  // the source ends where a chunk should start, and the CRC failure when it
  // ends inside them or the length is above what the standard allows.
  ChunkHead ReadHead();

  // Hands the data of the chunk whose head was just read to `take`, piece by
  // piece as it is read, then checks the chunk's CRC. A chunk cut short by
  // the end of the source, or whose CRC does not match, fails with the CRC
  // text, whatever `take` made of its data: a failure `take` throws is held
  // (the rest of the data still read, not taken) until the CRC has passed.
  void ReadData(const ChunkHead& head, const TakePiece& take);

 private:
  // Copies up to `size` bytes from the source into `out`; fewer only at its end.
  std::size_t Pull(std::uint8_t* out, std::size_t size);
  // The next bytes of the source, at most `size` and at most what the
  // read-ahead holds; empty only at its end.
  std::span<const std::uint8_t> PullPiece(std::size_t size);

  ReadSome source_;
  // Bytes read ahead from the source, so that small chunks cost no call each
  // and large ones arrive a block at a time.
  std::unique_ptr<std::uint8_t[]> ahead_;
  std::size_t ahead_pos_ = 0;
  std::size_t ahead_end_ = 0;
  // The type bytes of the chunk being read, where its CRC starts.
  std::uint8_t type_bytes_[4] = {0, 0, 0, 0};
};

}  // namespace velmora::png_decode
