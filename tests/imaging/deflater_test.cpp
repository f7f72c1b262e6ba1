// The deflater writes zlib's own bytes: every case here is deflated by both
// at every level from 1 to 9, fed in the same pieces, and compared byte for
// byte. The inputs reach the corners of zlib's behaviour that a faster
// search could miss: matches at the farthest distance zlib allows, long
// runs, short periods, lone matches of three, incompressible blocks that
// are stored, and streams long enough for the window to slide many times.
#include "imaging/deflate/deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/bit_mix.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Noise(std::size_t n, std::uint32_t seed) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(testing::BitMix(seed + i));
  return out;
}

// `lead` noise bytes, then the 200 bytes that started at `from` again: a
// match exactly `distance` back, which zlib takes only up to 32,506 bytes.
Bytes RepeatAtDistance(std::size_t distance) {
  Bytes out = Noise(distance + 1, 5);
  const std::size_t from = out.size() - distance;
  for (std::size_t i = 0; i < 200; ++i) out.push_back(out[from + i]);
  return out;
}

// Sub-filtered RGBA rows of sprites on a clear background: zeros, shading
// deltas and rows much like the row above.
Bytes SpriteRows(int width, int height) {
  Bytes out;
  for (int y = 0; y < height; ++y) {
    out.push_back(1);
    for (int x = 0; x < width; ++x) {
      const int u = x % 64 - 32, v = y % 64 - 32;
      const bool inside = u * u + v * v < 600;
      const std::uint8_t delta =
          inside && x % 64 != 0 ? static_cast<std::uint8_t>(testing::BitMix(x * 7 + y) % 3) : 0;
      out.insert(out.end(), {delta, static_cast<std::uint8_t>(inside ? 1 : 0), delta, 0});
    }
  }
  return out;
}

// Three-byte words, each repeated once far away: matches of exactly three
// bytes, some farther than the 4,096 bytes zlib allows them.
Bytes LoneTriples() {
  Bytes out = Noise(20000, 9);
  for (std::size_t i = 0; i < 2000; ++i) {
    const std::size_t from = testing::BitMix(i) % (out.size() - 3);
    out.insert(out.end(), out.begin() + from, out.begin() + from + 3);
    out.push_back(static_cast<std::uint8_t>(testing::BitMix(i + 77)));
  }
  return out;
}

Bytes Periods() {
  Bytes out;
  for (int block = 0; block < 300; ++block) {
    const int period = 1 + block % 7;
    for (int i = 0; i < 500; ++i)
      out.push_back(static_cast<std::uint8_t>((i % period) * 40 + block));
  }
  return out;
}

Bytes Zlib(const Bytes& input, std::size_t piece, int level) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, input.size()) + 64);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (std::size_t at = 0; at < input.size(); at += piece) {
    z.next_in = const_cast<std::uint8_t*>(input.data() + at);
    z.avail_in = static_cast<uInt>(std::min(piece, input.size() - at));
    EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
  }
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Ours(const Bytes& input, std::size_t piece, int level) {
  Bytes out;
  Deflater deflater(level, [&out](const std::uint8_t* data, std::size_t size) {
    out.insert(out.end(), data, data + size);
  });
  for (std::size_t at = 0; at < input.size(); at += piece) {
    deflater.Write(input.data() + at, std::min(piece, input.size() - at));
  }
  deflater.Finish();
  return out;
}

TEST(Deflater, WritesZlibsBytesAtEveryLevel) {
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"one byte", {42}},
      {"a short text", Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'd', 'a', 'b', 'c'}},
      {"noise, stored", Noise(300000, 1)},
      {"zeros", Bytes(200000, 0)},
      {"sprite rows", SpriteRows(1024, 150)},
      {"a match at the farthest distance", RepeatAtDistance(32506)},
      {"a match one byte too far", RepeatAtDistance(32507)},
      {"a match from the window's first byte", RepeatAtDistance(32768)},
      {"lone matches of three", LoneTriples()},
      {"short periods", Periods()},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1} << 30, std::size_t{4097}, std::size_t{997}}) {
      for (int level = Deflater::kMinLevel; level <= Deflater::kMaxLevel; ++level) {
        SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece) + ", level " +
                     std::to_string(level));
        EXPECT_EQ(Ours(c.input, piece, level), Zlib(c.input, piece, level));
      }
    }
  }
}

TEST(Deflater, RefusesLevelsItDoesNotWrite) {
  for (int level : {-1, 0, 10}) {
    EXPECT_THROW(Deflater(level, [](const std::uint8_t*, std::size_t) {}), std::invalid_argument);
  }
}

}  // namespace
}  // namespace velmora
