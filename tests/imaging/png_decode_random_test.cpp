// Pseudo-random image data of every kind, plain and Adam7, with every row
// filter, decoded by us and by the libpng oracle. Any bytes are valid
// filtered data, so random rows reach every branch of the unfilter and row
// code, with and without a gamma table.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>

#include "imaging/tpng_object.h"
#include "tests/imaging/png_decode_layout.h"
#include "tests/support/adam7.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

int Channels(int type) { return type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1; }

// Loads the file and checks its rows against libpng's pixels in the
// picture's row layout, with the gamma table `gamma` gives.
void ExpectRowsOfTheOracle(const std::string& path, std::uint32_t gamma) {
  TPNGObject png;
  ASSERT_NO_THROW(png.LoadPngFile(path));
  const testing::ExpectedRows want =
      testing::ExpectRows(testing::OracleDecode(path), GammaTableFor(gamma));
  ASSERT_EQ(png.ColourStride(), want.stride);
  const std::uint8_t* colour = png.Data().colour.data();
  EXPECT_EQ(Bytes(colour, colour + want.colour.size()), want.colour);
  const std::uint8_t* alpha = png.Data().alpha.data();
  EXPECT_EQ(Bytes(alpha, alpha + want.alpha.size()), want.alpha);
}

// Raw data: a random filter type and random bytes for each row of each pass.
// `paeth_runs` makes three rows in four Paeth, so that runs of Paeth rows,
// which the vector path takes two at a time, come in every length.
Bytes RandomRawData(std::uint32_t width, std::uint32_t height, int depth, int type, bool adam7,
                    bool paeth_runs, std::mt19937& rng) {
  Bytes raw;
  for (const testing::RawPass& p : testing::RawPasses(adam7)) {
    const std::uint32_t w = p.Width(width);
    const std::uint32_t h = p.Height(height);
    if (w == 0 || h == 0) continue;
    const std::size_t row_bytes = (static_cast<std::size_t>(w) * depth * Channels(type) + 7) / 8;
    for (std::uint32_t y = 0; y < h; ++y) {
      const bool paeth = paeth_runs && rng() % 4 != 0;
      raw.push_back(static_cast<std::uint8_t>(paeth ? 4 : rng() % 5));
      for (std::size_t i = 0; i < row_bytes; ++i) raw.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  return raw;
}

// Raw data whose rows, pass after pass, take their filters from `filters`
// in turn (the digits '0' to '4'), with random bytes.
Bytes PatternedRawData(std::uint32_t width, std::uint32_t height, int depth, int type, bool adam7,
                       const std::string& filters, std::mt19937& rng) {
  Bytes raw;
  std::size_t row = 0;
  for (const testing::RawPass& p : testing::RawPasses(adam7)) {
    const std::uint32_t w = p.Width(width);
    const std::uint32_t h = p.Height(height);
    if (w == 0 || h == 0) continue;
    const std::size_t row_bytes = (static_cast<std::size_t>(w) * depth * Channels(type) + 7) / 8;
    for (std::uint32_t y = 0; y < h; ++y, ++row) {
      raw.push_back(static_cast<std::uint8_t>(filters[row % filters.size()] - '0'));
      for (std::size_t i = 0; i < row_bytes; ++i) raw.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  return raw;
}

TEST(PngDecodeRandom, EveryKindMatchesTheOracle) {
  const std::vector<std::pair<int, int>> kinds = {{0, 1}, {0, 2},  {0, 4},  {0, 8}, {0, 16},
                                                  {2, 8}, {2, 16}, {3, 1},  {3, 2}, {3, 4},
                                                  {3, 8}, {4, 8},  {4, 16}, {6, 8}, {6, 16}};
  std::mt19937 rng(20261215);
  testing::TempDir dir;
  const std::string path = dir.File("random.png");
  for (const auto& [type, depth] : kinds) {
    for (bool adam7 : {false, true}) {
      for (std::uint32_t gamma : {0u, 100000u}) {
        for (bool paeth_runs : {false, true}) {
          // Wide rows without gamma reach the whole-row fast paths.
          const std::uint32_t width = gamma == 0 ? 40 + rng() % 31 : 1 + rng() % 40;
          const std::uint32_t height = 1 + rng() % (paeth_runs ? 24 : 12);
          SCOPED_TRACE(::testing::Message()
                       << "type " << type << " depth " << depth << " adam7 " << adam7 << " gAMA "
                       << gamma << " " << width << "x" << height << " Paeth runs " << paeth_runs);
          testing::PngBuilder b;
          b.Signature().Ihdr(width, height, depth, type, adam7 ? 1 : 0);
          if (gamma != 0) b.Chunk("gAMA", testing::Be32(gamma));
          if (type == 3) {
            Bytes palette(3u << depth);
            for (auto& v : palette) v = static_cast<std::uint8_t>(rng());
            b.Chunk("PLTE", palette);
          }
          b.Idat(RandomRawData(width, height, depth, type, adam7, paeth_runs, rng))
              .Iend()
              .Save(path);

          ExpectRowsOfTheOracle(path, gamma);
        }
      }
    }
  }
}

// Runs of Paeth rows, which the vector path makes four or two at a time,
// broken by other filters so that fours, pairs, single rows and a pass's
// last rows all occur, for 3 and 4 bytes a pixel (RGB 8, grey-alpha 16,
// RGBA 8) at widths either side of the vector width. Each case's filters
// repeat down the rows of every pass.
TEST(PngDecodeRandom, PaethRunsMatchTheOracle) {
  struct Case {
    int type, depth;
    std::uint32_t width, height;
    bool adam7;
    const char* filters;
  };
  const Case cases[] = {
      {2, 8, 1, 4, false, "4"},        {6, 8, 1, 4, false, "4"},
      {2, 8, 2, 5, false, "4"},        {6, 8, 3, 6, false, "4"},
      {2, 8, 5, 7, false, "4"},        {4, 16, 7, 7, false, "4"},
      {2, 8, 17, 6, false, "044444"},  {6, 8, 16, 7, false, "4444144"},
      {2, 8, 33, 7, false, "4404444"}, {6, 8, 33, 11, false, "44444230"},
      {4, 16, 17, 9, false, "4441"},   {2, 8, 101, 13, false, "444443"},
      {6, 8, 6, 13, false, "4444404"}, {2, 8, 9, 18, true, "4"},
      {6, 8, 33, 21, true, "44424"},   {4, 16, 5, 16, true, "4444"},
  };
  std::mt19937 rng(20261218);
  testing::TempDir dir;
  const std::string path = dir.File("paeth.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "type " << c.type << " depth " << c.depth << " " << c.width << "x" << c.height
                 << " adam7 " << c.adam7 << " filters " << c.filters);
    const Bytes raw = PatternedRawData(c.width, c.height, c.depth, c.type, c.adam7, c.filters, rng);
    // The data in one IDAT, and in IDATs of 5 bytes, so that rows come a
    // few bytes at a time and the first of a run waits for the rest.
    for (const bool trickle : {false, true}) {
      SCOPED_TRACE(trickle ? "IDATs of 5 bytes" : "one IDAT");
      testing::PngBuilder b;
      b.Signature().Ihdr(c.width, c.height, c.depth, c.type, c.adam7 ? 1 : 0);
      if (trickle) {
        Bytes deflated(compressBound(static_cast<uLong>(raw.size())));
        uLongf size = static_cast<uLongf>(deflated.size());
        ASSERT_EQ(compress(deflated.data(), &size, raw.data(), static_cast<uLong>(raw.size())),
                  Z_OK);
        for (std::size_t i = 0; i < size; i += 5) {
          b.Chunk("IDAT", Bytes(deflated.begin() + static_cast<std::ptrdiff_t>(i),
                                deflated.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min<std::size_t>(i + 5, size))));
        }
      } else {
        b.Idat(raw);
      }
      b.Iend().Save(path);

      ExpectRowsOfTheOracle(path, 0);
    }
  }
}

// None rows are written straight from the inflated bytes and stay there as
// the row above; the row after them must see them, whether it comes in the
// same inflated block or after the data has moved on. The image data goes in
// IDAT chunks of a few bytes, so that the decoder takes rows after every
// piece and None rows meet every filter across the pieces' edges.
TEST(PngDecodeRandom, NoneRowsBeforeEveryFilterAcrossSmallChunksMatchTheOracle) {
  struct Case {
    int type, depth;
    std::uint32_t width, height;
    bool adam7;
  };
  const Case cases[] = {
      {0, 8, 17, 23, false}, {0, 2, 40, 23, false},  {3, 4, 33, 19, false}, {2, 8, 19, 23, false},
      {6, 16, 5, 23, false}, {0, 16, 64, 23, false}, {2, 8, 21, 19, true},  {0, 1, 70, 19, true},
  };
  // Each filter after a None row, and None rows in runs.
  const std::string filters = "0102030400001";
  std::mt19937 rng(20261219);
  testing::TempDir dir;
  const std::string path = dir.File("none.png");
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{3}, std::size_t{61}}) {
      SCOPED_TRACE(::testing::Message()
                   << "type " << c.type << " depth " << c.depth << " " << c.width << "x" << c.height
                   << " adam7 " << c.adam7 << " IDAT chunks of " << piece);
      const Bytes raw = PatternedRawData(c.width, c.height, c.depth, c.type, c.adam7, filters, rng);
      const Bytes compressed = testing::Deflate(raw, 6);
      testing::PngBuilder b;
      b.Signature().Ihdr(c.width, c.height, c.depth, c.type, c.adam7 ? 1 : 0);
      if (c.type == 3) b.Chunk("PLTE", Bytes(3u << c.depth, 0x40));
      for (std::size_t at = 0; at < compressed.size(); at += piece) {
        const std::size_t n = std::min(piece, compressed.size() - at);
        b.Chunk("IDAT", Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(at),
                              compressed.begin() + static_cast<std::ptrdiff_t>(at + n)));
      }
      b.Iend().Save(path);

      ExpectRowsOfTheOracle(path, 0);
    }
  }
}

}  // namespace
}  // namespace velmora
