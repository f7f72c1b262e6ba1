#pragma once
// Splits the bytes of a PNG file into chunks, checking each chunk's CRC.
#include <cstddef>
#include <cstdint>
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

std::uint32_t ReadBe32(const std::uint8_t* p);

struct PngChunk {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> data;
};

// Whether the file starts with the 8-byte PNG signature.
bool HasPngSignature(std::span<const std::uint8_t> file);

class ChunkReader {
 public:
  // `chunks` is the file after its signature.
  explicit ChunkReader(std::span<const std::uint8_t> chunks) : bytes_(chunks) {}

  // The next chunk, its CRC checked. Throws the unexpected-end failure when the
  // file ends where a chunk should start, and the CRC failure when a chunk is
  // cut short or its CRC does not match.
  PngChunk Next();

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace velmora::png_decode
