#include "imaging/decode/chunk_crc.h"

#ifdef VELMORA_HAVE_ISAL
#include <isa-l/crc.h>
#else
#include <zlib.h>
#endif

namespace velmora::png_decode {

std::uint32_t ChunkCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
#ifdef VELMORA_HAVE_ISAL
  // The reflected IEEE CRC-32 with zlib's conventions: the same value.
  return crc32_gzip_refl(crc, data, static_cast<std::uint64_t>(size));
#else
  // Pieces are at most a read-ahead block, far below zlib's 32-bit counts.
  return static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
#endif
}

}  // namespace velmora::png_decode
