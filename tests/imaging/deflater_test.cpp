// The deflater writes the bytes zlib 1.2 writes when given the whole input
// at once (compress2, window 15, memory level 8, default strategy), however
// its own input is cut: every case here is deflated at every level from 1
// to 9, fed in pieces of three sizes, and its output checked against the
// digests of zlib 1.2.13's one-shot streams kept below, on every host; where
// the host's zlib is a 1.2 too, it is compared with that byte for byte as
// well (other zlibs, such as zlib-ng or 1.3, may write other bytes). The
// inputs reach the corners of zlib's behaviour that a faster search could
// miss: matches at the farthest distance zlib allows, long runs, short
// periods, lone matches of three, incompressible blocks that are stored,
// streams long enough for the window to slide many times, and input that
// pauses where the window slides.
#include "imaging/deflate/deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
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

// Stretches that zlib's walks cross quickly (noise) and slowly (sprite
// rows, runs), long enough each that the finder changes how it searches.
Bytes NoiseAndRowsInTurns() {
  Bytes out;
  const Bytes rows = SpriteRows(512, 60);
  for (std::uint32_t turn = 0; turn < 3; ++turn) {
    const Bytes noise = Noise(90000, 20 + turn);
    out.insert(out.end(), noise.begin(), noise.end());
    out.insert(out.end(), rows.begin() + turn * 1000, rows.end());
    out.insert(out.end(), 5000 + turn * 3000, static_cast<std::uint8_t>(turn));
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

// zlib fed in pieces of `piece` bytes, each with Z_NO_FLUSH, then Z_FINISH.
Bytes ZlibInPieces(const Bytes& input, std::size_t piece, int level) {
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

// zlib given the whole input at once.
Bytes ZlibOneShot(const Bytes& input, int level) {
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), level),
            Z_OK);
  out.resize(size);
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
      {"noise and sprite rows in turns", NoiseAndRowsInTurns()},
  };
  return cases;
}

constexpr std::size_t kPieces[] = {std::size_t{1} << 30, 4097, 997};

std::string Trace(const Case& c, std::size_t piece, int level) {
  return std::string(c.name) + ", pieces of " + std::to_string(piece) + ", level " +
         std::to_string(level);
}

// The CRC-32 and length of a stream.
struct Digest {
  std::uint32_t crc = 0;
  std::size_t length = 0;
  bool operator==(const Digest&) const = default;
};

void PrintTo(const Digest& d, std::ostream* os) {
  *os << "{0x" << std::hex << d.crc << std::dec << ", " << d.length << "}";
}

Digest DigestOf(const Bytes& stream) {
  const auto crc = crc32(crc32(0, nullptr, 0), stream.data(), static_cast<uInt>(stream.size()));
  return {static_cast<std::uint32_t>(crc), stream.size()};
}

// zlib 1.2.13's one-shot streams of each case, levels 1 to 9.
const Digest kZlib1213[][9] = {
    {{0x4d731cc0, 8},
     {0x98ee859e, 8},
     {0x98ee859e, 8},
     {0x98ee859e, 8},
     {0x98ee859e, 8},
     {0xc36c0b3c, 8},
     {0xe4b74b7f, 8},
     {0xe4b74b7f, 8},
     {0xe4b74b7f, 8}},  // nothing
    {{0x2e9f9d6f, 9},
     {0xa2997c05, 9},
     {0xa2997c05, 9},
     {0xa2997c05, 9},
     {0xa2997c05, 9},
     {0x9a1a3c4f, 9},
     {0x75e8f725, 9},
     {0x75e8f725, 9},
     {0x75e8f725, 9}},  // one byte
    {{0x3b55fe9b, 16},
     {0x67d0ab9a, 16},
     {0x67d0ab9a, 16},
     {0x67d0ab9a, 16},
     {0x67d0ab9a, 16},
     {0x4b2a91cd, 16},
     {0xa32b3e42, 16},
     {0xa32b3e42, 16},
     {0xa32b3e42, 16}},  // a short text
    {{0x09de9677, 300101},
     {0xc238488e, 300101},
     {0xc238488e, 300101},
     {0x3ea86453, 300101},
     {0x3ea86453, 300101},
     {0x1ef8abfc, 300101},
     {0x9d12e384, 300101},
     {0x9d12e384, 300101},
     {0x9d12e384, 300101}},  // noise, stored
    {{0x571519e4, 896},
     {0x79211ab2, 896},
     {0x79211ab2, 896},
     {0x3f8c7db8, 217},
     {0x3f8c7db8, 217},
     {0x26d5dba9, 217},
     {0x595ffa02, 217},
     {0x595ffa02, 217},
     {0x595ffa02, 217}},  // zeros
    {{0x8c688fa8, 49048},
     {0x70f0e712, 44530},
     {0xddb1b609, 40746},
     {0x9b7a53aa, 35210},
     {0xc82c575f, 33104},
     {0xbbfed4af, 30800},
     {0x90fec658, 29819},
     {0xd8d7698c, 28257},
     {0xfe4e8e41, 16032}},  // sprite rows
    {{0xce0a7070, 32569},
     {0xc8bae06e, 32569},
     {0xc8bae06e, 32569},
     {0xc0cca760, 32562},
     {0xc0cca760, 32562},
     {0xd0d88fc8, 32562},
     {0x0b37bd8c, 32562},
     {0x0b37bd8c, 32562},
     {0x0b37bd8c, 32562}},  // a match at the farthest distance
    {{0x4e5c040c, 32724},
     {0x5ba53239, 32724},
     {0x5ba53239, 32724},
     {0xd7542919, 32724},
     {0xd7542919, 32724},
     {0x2eb89ec7, 32724},
     {0x7a064384, 32724},
     {0x7a064384, 32724},
     {0x7a064384, 32724}},  // a match one byte too far
    {{0x16138d61, 32990},
     {0xc5223cdf, 32990},
     {0xc5223cdf, 32990},
     {0x8019dbb5, 32990},
     {0x8019dbb5, 32990},
     {0x63157a8b, 32990},
     {0xf94b91f1, 32990},
     {0xf94b91f1, 32990},
     {0xf94b91f1, 32990}},  // a match from the window's first byte
    {{0xe918bc4b, 26570},
     {0x87ed55f5, 26562},
     {0x87ed55f5, 26562},
     {0x41fbe6c4, 27757},
     {0x41fbe6c4, 27757},
     {0x17dab291, 27757},
     {0x34ef764b, 27757},
     {0x34ef764b, 27757},
     {0x34ef764b, 27757}},  // lone matches of three
    {{0x89904b4a, 2147},
     {0xf0ca7cf5, 2041},
     {0xf0ca7cf5, 2041},
     {0x651ea156, 1819},
     {0x651ea156, 1819},
     {0xf11e1d25, 1819},
     {0xd6af8662, 1819},
     {0xd6af8662, 1819},
     {0xd6af8662, 1819}},  // short periods
    {{0xaa24f726, 309498},
     {0x7a259c3f, 305384},
     {0xd9235d2c, 301331},
     {0xc74253d3, 298324},
     {0x31f7c653, 296373},
     {0xe5bb64e6, 295222},
     {0xac84f927, 294692},
     {0xd6430cd7, 282935},
     {0x23b8fd9a, 282809}},  // noise and sprite rows in turns
};

TEST(Deflater, WritesZlib12sOneShotBytesAtEveryLevel) {
  ASSERT_EQ(std::size(kZlib1213), Cases().size());
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    for (std::size_t piece : kPieces) {
      for (int level = Deflater::kMinLevel; level <= Deflater::kMaxLevel; ++level) {
        SCOPED_TRACE(Trace(Cases()[i], piece, level));
        EXPECT_EQ(DigestOf(Ours(Cases()[i].input, piece, level)), kZlib1213[i][level - 1]);
      }
    }
  }
}

// Compares with the host's zlib, where it is a 1.2.
class DeflaterAgainstZlib : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string version = zlibVersion();
    if (version.rfind("1.2.", 0) != 0) {
      GTEST_SKIP() << "the host's zlib is " << version
                   << ", whose bytes may differ from zlib 1.2's; the kept digests stand for it";
    }
  }
};

TEST_F(DeflaterAgainstZlib, WritesTheHostZlibsOneShotBytesWhereItIsA12) {
  for (const Case& c : Cases()) {
    for (int level = Deflater::kMinLevel; level <= Deflater::kMaxLevel; ++level) {
      const Bytes one_shot = ZlibOneShot(c.input, level);
      for (std::size_t piece : kPieces) {
        SCOPED_TRACE(Trace(c, piece, level));
        EXPECT_EQ(Ours(c.input, piece, level), one_shot);
      }
    }
  }
}

// The Sub-filtered rows of a dance sheet: 300 lines of eight 8 x 1 cells
// taken from a sheet of eleven, 257 bytes a row. One string at the end of
// the row that ends past 64 KiB repeats exactly 32,506 bytes back, the
// farthest zlib looks, and nowhere nearer: zlib finds it when it has the
// whole input and misses it when the input stops just after it, because
// the window then slides one byte earlier.
Bytes DanceRowsWithAFarMatch() {
  constexpr int kCells = 11, kSlots = 8, kLines = 300;
  constexpr int kBefore = 0, kAfter = 1, kFar = 10;  // cells kBefore, kAfter meet once
  std::array<std::array<std::uint8_t, 32>, kCells> cells{};
  for (int c = 0; c < kCells; ++c) {
    for (int i = 0; i < 32; ++i) {
      cells[c][i] =
          static_cast<std::uint8_t>(testing::BitMix(static_cast<std::uint32_t>(c * 32 + i)));
    }
  }
  // The last pixel of cell kFar steps from the one before it as the first
  // pixel of kAfter steps from the last of kBefore.
  for (int k = 0; k < 4; ++k) {
    cells[kFar][28 + k] =
        static_cast<std::uint8_t>(cells[kFar][24 + k] + cells[kAfter][k] - cells[kBefore][28 + k]);
  }
  Bytes rows;
  std::uint32_t state = 1;
  for (int line = 0; line < kLines; ++line) {
    std::array<int, kSlots> slots{};
    for (int i = 0; i < kSlots; ++i) {
      do {
        slots[i] = static_cast<int>(testing::BitMix(state++) % (kCells - 1));
      } while (i > 0 && slots[i - 1] == kBefore && slots[i] == kAfter);
    }
    if (line == 127) slots[3] = kBefore, slots[4] = kAfter, slots[5] = 2;
    if (line == 253) slots[7] = kFar;
    rows.push_back(1);
    std::array<std::uint8_t, 4> left{};
    for (int cell : slots) {
      for (int i = 0; i < 32; ++i) {
        rows.push_back(static_cast<std::uint8_t>(cells[cell][i] - left[i % 4]));
        left[i % 4] = cells[cell][i];
      }
    }
  }
  return rows;
}

TEST_F(DeflaterAgainstZlib, DanceRowsFedRowByRowGiveZlibsOneShotStream) {
  const Bytes rows = DanceRowsWithAFarMatch();
  ASSERT_EQ(rows.size(), 300u * 257u);
  const Bytes one_shot = ZlibOneShot(rows, 9);
  // The case is one where zlib's bytes depend on how its input is cut.
  ASSERT_NE(ZlibInPieces(rows, 257, 9), one_shot);
  EXPECT_EQ(Ours(rows, 257, 9), one_shot);
}

// Noise of `size` bytes in which the 200 bytes at each of `at` repeat the
// ones exactly 32,506 bytes before them.
Bytes NoiseWithFarRepeats(std::size_t size, std::initializer_list<std::size_t> at) {
  Bytes out = Noise(size, 11);
  for (std::size_t p : at) {
    for (std::size_t i = 0; i < 200 && p + i < size; ++i) out[p + i] = out[p + i - 32506];
  }
  return out;
}

// Where the window slides, each cut of the input that zlib would see.
TEST_F(DeflaterAgainstZlib, SlidesTheWindowWhereZlibWithTheWholeInputDoes) {
  constexpr std::size_t kSlide = 65274;  // the window's first slide, the second 32 KiB on
  struct SlideCase {
    const char* name;
    Bytes input;
    std::vector<std::size_t> pieces;
  };
  const std::vector<SlideCase> cases = {
      {"a far match at the first slide",
       NoiseWithFarRepeats(70000, {kSlide}),
       {1, 257, 1000, kSlide, kSlide + 1, kSlide + 4, kSlide + 261, kSlide + 262, 65536}},
      {"a far match at the second slide",
       NoiseWithFarRepeats(110000, {kSlide + 32768}),
       {257, 4096, kSlide + 32768 + 4, 98304, 32768}},
      {"far matches at the first three slides",
       NoiseWithFarRepeats(140000, {kSlide, kSlide + 32768, kSlide + 65536}),
       {3, 257, 8191, 32768, 65536, 65537}},
      {"input that ends just after a far match",
       NoiseWithFarRepeats(kSlide + 4, {kSlide}),
       {257, 1000, kSlide}},
      {"input that ends a longest match after a far match",
       NoiseWithFarRepeats(kSlide + 262, {kSlide}),
       {257, kSlide + 4, kSlide + 261}},
      {"64 KiB of zeros and noise",
       [] {
         Bytes b = Noise(65536, 3);
         std::fill(b.begin() + 32768, b.begin() + 40000, std::uint8_t{0});
         return b;
       }(),
       {257, 32768, 65535}},
  };
  for (const SlideCase& c : cases) {
    for (int level : {1, 4, 6, 9}) {
      const Bytes one_shot = ZlibOneShot(c.input, level);
      for (std::size_t piece : c.pieces) {
        SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece) + ", level " +
                     std::to_string(level));
        EXPECT_EQ(Ours(c.input, piece, level), one_shot);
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
        for (std::size_t piece : kPieces) {
          SCOPED_TRACE(Trace(c, piece, level) + ", span " + std::to_string(span));
          EXPECT_EQ(Ours(c.input, piece, level, options), Ours(c.input, piece, level));
        }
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
