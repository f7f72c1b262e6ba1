#pragma once
// libpng as an independent decoder for the tests (the product never links it).
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::testing {

struct OracleImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;    // as in the file
  int colour_type = 0;  // as in the file
  bool interlaced = false;
  // Every pixel as R, G, B, A with 16-bit samples (8-bit samples widened x257),
  // after palette expansion; alpha 65535 where the file has no alpha channel.
  // Grey is in R, G and B. No gamma, no tRNS applied.
  std::vector<std::uint16_t> rgba;
  // Raw samples per pixel, unexpanded (grey index, palette index, ...), at the
  // file's bit depth, one sample value per entry, channels in file order.
  std::vector<std::uint16_t> samples;
  int channels = 0;
};

// Throws std::runtime_error when libpng refuses the file.
OracleImage OracleDecode(const std::string& path);

}  // namespace velmora::testing
