// The deflater writes zlib 1.2's own bytes: every case here is deflated at
// every level from 1 to 9, fed in pieces of three sizes, and its output
// checked against the digests of zlib 1.2.13's bytes kept below, on every
// host; where the host's zlib is a 1.2 too, it is compared with that byte
// for byte as well (other zlibs, such as zlib-ng or 1.3, may write other
// bytes). The inputs reach the corners of zlib's behaviour that a faster
// search could miss: matches at the farthest distance zlib allows, long
// runs, short periods, lone matches of three, incompressible blocks that
// are stored, and streams long enough for the window to slide many times.
#include "imaging/deflate/deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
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

Bytes Ours(const Bytes& input, std::size_t piece, int level,
           const Deflater::Options& options = {}) {
  Bytes out;
  Deflater deflater(
      level,
      [&out](const std::uint8_t* data, std::size_t size) {
        out.insert(out.end(), data, data + size);
      },
      options);
  for (std::size_t at = 0; at < input.size(); at += piece) {
    deflater.Write(input.data() + at, std::min(piece, input.size() - at));
  }
  deflater.Finish();
  return out;
}

struct Case {
  const char* name;
  Bytes input;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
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
  return cases;
}

constexpr std::size_t kPieces[] = {std::size_t{1} << 30, 4097, 997};

std::string Trace(const Case& c, std::size_t piece, int level) {
  return std::string(c.name) + ", pieces of " + std::to_string(piece) + ", level " +
         std::to_string(level);
}

// The CRC-32 and length of a case's streams at one level, fed in each of
// kPieces in turn: one digest of all three.
struct Digest {
  std::uint32_t crc = 0;
  std::size_t length = 0;
  bool operator==(const Digest&) const = default;
};

void PrintTo(const Digest& d, std::ostream* os) {
  *os << "{0x" << std::hex << d.crc << std::dec << ", " << d.length << "}";
}

Digest DigestOf(const Case& c, int level, const Deflater::Options& options = {}) {
  Digest d;
  d.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  for (std::size_t piece : kPieces) {
    const Bytes out = Ours(c.input, piece, level, options);
    d.crc = static_cast<std::uint32_t>(crc32(d.crc, out.data(), static_cast<uInt>(out.size())));
    d.length += out.size();
  }
  return d;
}

// zlib 1.2.13's streams of each case, levels 1 to 9 (see DigestOf).
const Digest kZlib1213[][9] = {
    {{0xa5c50434, 24},
     {0xd8f1fe31, 24},
     {0xd8f1fe31, 24},
     {0xd8f1fe31, 24},
     {0xd8f1fe31, 24},
     {0x4c41b27d, 24},
     {0x6b9b36fb, 24},
     {0x6b9b36fb, 24},
     {0x6b9b36fb, 24}},  // nothing
    {{0xc2b71fad, 27},
     {0x21465b5a, 27},
     {0x21465b5a, 27},
     {0x21465b5a, 27},
     {0x21465b5a, 27},
     {0xa966c180, 27},
     {0x47e26284, 27},
     {0x47e26284, 27},
     {0x47e26284, 27}},  // one byte
    {{0xb7fa90a2, 48},
     {0xbc866d78, 48},
     {0xbc866d78, 48},
     {0xbc866d78, 48},
     {0xbc866d78, 48},
     {0x18a333bc, 48},
     {0xf11b4f5c, 48},
     {0xf11b4f5c, 48},
     {0xf11b4f5c, 48}},  // a short text
    {{0xfb477b94, 900303},
     {0x8d98af08, 900303},
     {0x8d98af08, 900303},
     {0xbc6357eb, 900303},
     {0xbc6357eb, 900303},
     {0xe5d4e635, 900303},
     {0x50759898, 900303},
     {0x50759898, 900303},
     {0x50759898, 900303}},  // noise, stored
    {{0xd6b93527, 2688},
     {0xdf6e256f, 2688},
     {0xdf6e256f, 2688},
     {0x1a22f6e4, 651},
     {0x1a22f6e4, 651},
     {0x10268aa5, 651},
     {0x4cbebcf6, 651},
     {0x4cbebcf6, 651},
     {0x4cbebcf6, 651}},  // zeros
    {{0xf1c63d9c, 147144},
     {0x88dc3b8a, 133590},
     {0x11d8c88b, 122238},
     {0x67bd3faf, 105630},
     {0x88e0fa71, 99312},
     {0xe4644d4a, 92400},
     {0xff4a3ef1, 89457},
     {0x38634df0, 84771},
     {0x3327bef5, 48096}},  // sprite rows
    {{0x7f614529, 97707},
     {0x0b46fe33, 97707},
     {0x0b46fe33, 97707},
     {0x8432db99, 97686},
     {0x8432db99, 97686},
     {0x5fc3341c, 97686},
     {0x2feb85be, 97686},
     {0x2feb85be, 97686},
     {0x2feb85be, 97686}},  // a match at the farthest distance
    {{0x980ee67c, 98172},
     {0xb5e87a90, 98172},
     {0xb5e87a90, 98172},
     {0x340575dd, 98172},
     {0x340575dd, 98172},
     {0xce6d891e, 98172},
     {0x0d9a3cb1, 98172},
     {0x0d9a3cb1, 98172},
     {0x0d9a3cb1, 98172}},  // a match one byte too far
    {{0x8db026a8, 98970},
     {0x350162ed, 98970},
     {0x350162ed, 98970},
     {0x297deb63, 98970},
     {0x297deb63, 98970},
     {0x0696e5e3, 98970},
     {0x7c056dff, 98970},
     {0x7c056dff, 98970},
     {0x7c056dff, 98970}},  // a match from the window's first byte
    {{0x8ca6a2d9, 79710},
     {0xfdac136d, 79686},
     {0xfdac136d, 79686},
     {0xaa4a5606, 83271},
     {0xaa4a5606, 83271},
     {0xfec8a4c7, 83271},
     {0x521d3c0d, 83271},
     {0x521d3c0d, 83271},
     {0x521d3c0d, 83271}},  // lone matches of three
    {{0xf587f3e3, 6441},
     {0xda55cbd8, 6123},
     {0xda55cbd8, 6123},
     {0x4e4df63a, 5457},
     {0x4e4df63a, 5457},
     {0xcbc41507, 5457},
     {0x0cc50ea2, 5457},
     {0x0cc50ea2, 5457},
     {0x0cc50ea2, 5457}},  // short periods
};

TEST(Deflater, WritesZlib12sBytesAtEveryLevel) {
  ASSERT_EQ(std::size(kZlib1213), Cases().size());
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    for (int level = Deflater::kMinLevel; level <= Deflater::kMaxLevel; ++level) {
      SCOPED_TRACE(std::string(Cases()[i].name) + ", level " + std::to_string(level));
      EXPECT_EQ(DigestOf(Cases()[i], level), kZlib1213[i][level - 1]);
    }
  }
}

TEST(Deflater, WritesTheHostZlibsBytesWhereItIsA12) {
  const std::string version = zlibVersion();
  if (version.rfind("1.2.", 0) != 0) {
    GTEST_SKIP() << "the host's zlib is " << version
                 << ", whose bytes may differ from zlib 1.2's; the kept digests stand for it";
  }
  for (const Case& c : Cases()) {
    for (std::size_t piece : kPieces) {
      for (int level = Deflater::kMinLevel; level <= Deflater::kMaxLevel; ++level) {
        SCOPED_TRACE(Trace(c, piece, level));
        EXPECT_EQ(Ours(c.input, piece, level), Zlib(c.input, piece, level));
      }
    }
  }
}

// The match finder keeps positions in 32 bits from an origin that moves up
// once the window is 2 GiB past it. With a span of a few KiB it moves at
// every slide of the window, and the bytes stay the same.
TEST(Deflater, MovingTheOriginChangesNoByte) {
  for (std::uint64_t span : {std::uint64_t{0}, std::uint64_t{4096}}) {
    Deflater::Options options;
    options.origin_span = span;
    for (const Case& c : Cases()) {
      for (int level : {1, 6, 9}) {
        SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level) + ", span " +
                     std::to_string(span));
        EXPECT_EQ(DigestOf(c, level, options), DigestOf(c, level));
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
