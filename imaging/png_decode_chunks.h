#pragma once
// Reads a PNG file chunk by chunk from a byte source, checking each chunk's
// CRC. Only one chunk is held at a time, so a file is never kept whole in
// memory beside the picture it decodes into.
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

struct PngChunk {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> data;  // valid until the next chunk is read
};

class ChunkReader {
 public:
  explicit ChunkReader(ReadSome source);

  // Whether the source starts with the 8-byte PNG signature; consumes it.
  bool ReadSignature();

  // The next chunk, its CRC checked. Throws the unexpected-end failure when the
  // source ends where a chunk should start, and the CRC failure when a chunk is
  // cut short or its CRC does not match.
  PngChunk Next();

 private:
  // Copies up to `size` bytes from the source into `out`; fewer only at its end.
  std::size_t Pull(std::uint8_t* out, std::size_t size);
  // Makes room for `size` bytes of chunk data, keeping the first `kept`.
  void Reserve(std::size_t size, std::size_t kept);

  ReadSome source_;
  // Bytes read ahead from the source, so that small chunks cost no call each.
  std::unique_ptr<std::uint8_t[]> ahead_;
  std::size_t ahead_pos_ = 0;
  std::size_t ahead_end_ = 0;
  // The current chunk's data and CRC; grows to the largest chunk met, and
  // only as its bytes arrive, so a length that lies costs no memory.
  std::unique_ptr<std::uint8_t[]> chunk_;
  std::size_t chunk_capacity_ = 0;
};

}  // namespace velmora::png_decode
