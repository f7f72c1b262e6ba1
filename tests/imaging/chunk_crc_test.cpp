// The chunk CRC the decoder checks is zlib's CRC-32 whichever library
// computes it: for every length around the vector widths and a large
// block, whole or continued from any split.
#include "imaging/decode/chunk_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace velmora {
namespace {

TEST(ChunkCrc, EqualsZlibsWholeAndContinued) {
  std::mt19937 rng(5);
  std::vector<std::uint8_t> bytes(70000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 300; ++n) sizes.push_back(n);
  sizes.push_back(bytes.size());
  for (const std::size_t n : sizes) {
    const auto zlib = static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(n)));
    ASSERT_EQ(png_decode::ChunkCrc(0, bytes.data(), n), zlib) << n << " bytes";
    const std::size_t split = n == 0 ? 0 : rng() % n;
    const std::uint32_t head = png_decode::ChunkCrc(0, bytes.data(), split);
    ASSERT_EQ(png_decode::ChunkCrc(head, bytes.data() + split, n - split), zlib)
        << n << " bytes split at " << split;
  }
}

}  // namespace
}  // namespace velmora
