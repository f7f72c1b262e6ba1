#pragma once
// The CRC-32 of PNG chunks (the one zlib and gzip use), for checking chunks
// as they are read: ISA-L's where the build has it, several times faster
// than zlib's on large image data, zlib's otherwise.
#include <cstddef>
#include <cstdint>

namespace velmora::png_decode {

// `crc` continued over `size` bytes at `data`; start from 0.
std::uint32_t ChunkCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace velmora::png_decode
