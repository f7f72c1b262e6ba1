#pragma once
// The component's colour and alpha rows as they should be for a file, built
// from the libpng oracle's samples independently of the decoder under test.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/picture.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing {

struct ExpectedRows {
  std::size_t stride = 0;
  std::vector<std::uint8_t> colour;  // stride x height
  std::vector<std::uint8_t> alpha;   // width x height, empty without alpha
};

// The gAMA value of a PNG file's bytes, or 0 when it has none (read here
// with a plain chunk walk, not through the decoder).
inline std::uint32_t GammaValueOf(const std::vector<std::uint8_t>& file) {
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) |
           (std::uint32_t{file[at + 2]} << 8) | std::uint32_t{file[at + 3]};
  };
  for (std::size_t pos = 8; pos + 12 <= file.size();) {
    const std::uint32_t length = be32(pos);
    const std::string type(file.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                           file.begin() + static_cast<std::ptrdiff_t>(pos + 8));
    if (type == "gAMA" && length == 4) return be32(pos + 8);
    if (type == "IDAT" || type == "IEND") return 0;  // gAMA must come before the image data
    pos += 12 + static_cast<std::size_t>(length);
  }
  return 0;
}

// Expected rows of the oracle's image; `gamma` is applied to RGB samples.
inline ExpectedRows ExpectRows(const OracleImage& img, const std::array<std::uint8_t, 256>& gamma) {
  const int depth = img.bit_depth;
  const int type = img.colour_type;
  int bits = 0;  // bits per pixel in the colour row
  if (type == 0 || type == 3) bits = depth == 2 ? 4 : (depth == 16 ? 8 : depth);
  if (type == 2 || type == 6) bits = 24;
  if (type == 4) bits = 8;
  ExpectedRows out;
  out.stride = (static_cast<std::size_t>(img.width) * bits + 31) / 32 * 4;
  out.colour.assign(out.stride * img.height, 0);
  if (type == 4 || type == 6) out.alpha.assign(static_cast<std::size_t>(img.width) * img.height, 0);
  auto high = [&](std::uint16_t s) { return static_cast<std::uint8_t>(depth == 16 ? s >> 8 : s); };
  for (std::uint32_t y = 0; y < img.height; ++y) {
    std::uint8_t* row = out.colour.data() + y * out.stride;
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const std::uint16_t* s =
          &img.samples[(static_cast<std::size_t>(y) * img.width + x) * img.channels];
      const std::size_t a = static_cast<std::size_t>(y) * img.width + x;
      if (bits < 8) {
        const unsigned v = (type == 0 && depth == 2) ? s[0] * 5u : s[0];
        const int per_byte = 8 / bits;
        row[x / per_byte] |= static_cast<std::uint8_t>(v << (8 - bits * (x % per_byte + 1)));
      } else if (bits == 8) {
        row[x] = high(s[0]);
        if (type == 4) out.alpha[a] = high(s[1]);
      } else {
        row[3 * x] = gamma[high(s[2])];
        row[3 * x + 1] = gamma[high(s[1])];
        row[3 * x + 2] = gamma[high(s[0])];
        if (type == 6) out.alpha[a] = high(s[3]);
      }
    }
  }
  return out;
}

}  // namespace velmora::testing
