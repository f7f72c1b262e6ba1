// Paeth rows made one, two and four at a time, for every pixel distance,
// agree byte for byte with Paeth as the PNG standard writes it, one row at a
// time, and write nothing outside their rows and the slack after them.
#include "imaging/decode/png_decode_unfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using png_decode::kMaxFilterBpp;
using png_decode::kRowSlack;

// The standard's Paeth predictor, byte by byte, for the expected rows.
std::uint8_t PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

Bytes ExpectedPaethRow(const Bytes& filtered, const Bytes& above, std::size_t bpp) {
  Bytes row(filtered.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int c = i >= bpp ? above[i - bpp] : 0;
    row[i] = static_cast<std::uint8_t>(filtered[i] + PaethPredictor(a, above[i], c));
  }
  return row;
}

// A row as the decoder holds it: zero bytes in front, then the row, then the
// slack, then guard bytes that must stay as they are.
constexpr std::size_t kFront = 16;
constexpr std::size_t kGuard = 16;
constexpr std::uint8_t kGuardByte = 0xA5;
static_assert(kFront >= kMaxFilterBpp);

struct HeldRow {
  explicit HeldRow(std::size_t length)
      : length(length), bytes(kFront + length + kRowSlack + kGuard, kGuardByte) {
    std::fill(bytes.begin(), bytes.begin() + kFront, 0);
  }
  std::uint8_t* Row() { return bytes.data() + kFront; }
  Bytes Content() const {
    return Bytes(bytes.begin() + kFront,
                 bytes.begin() + static_cast<std::ptrdiff_t>(kFront + length));
  }
  bool FrontIsZero() const {
    return std::all_of(bytes.begin(), bytes.begin() + kFront,
                       [](std::uint8_t v) { return v == 0; });
  }
  bool GuardIsKept() const {
    return std::all_of(bytes.end() - kGuard, bytes.end(),
                       [](std::uint8_t v) { return v == kGuardByte; });
  }
  std::size_t length;
  Bytes bytes;
};

TEST(PngDecodeUnfilter, PaethRowsMadeTogetherMatchTheStandardRowByRow) {
  // Widths in pixels: the smallest, odd ones, and ones either side of the
  // 16-byte vector width.
  const std::size_t widths[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 33, 101};
  std::mt19937 rng(20261218);
  for (const std::size_t bpp : {1u, 2u, 3u, 4u, 6u, 8u}) {
    for (const std::size_t width : widths) {
      for (const std::size_t rows : {1u, 2u, 4u}) {
        SCOPED_TRACE(::testing::Message()
                     << "bpp " << bpp << ", width " << width << ", " << rows << " rows");
        const std::size_t length = width * bpp;
        // Filtered rows with random slack after them, which must not count.
        std::vector<Bytes> filtered(rows, Bytes(length + kRowSlack));
        for (Bytes& row : filtered) {
          for (auto& v : row) v = static_cast<std::uint8_t>(rng());
        }
        HeldRow above(length);
        for (std::size_t i = 0; i < length + kRowSlack; ++i) {
          above.Row()[i] = static_cast<std::uint8_t>(rng());
        }
        const Bytes above_before = above.bytes;
        std::vector<HeldRow> made(rows, HeldRow(length));

        std::vector<Bytes> expected;
        Bytes last = above.Content();
        for (std::size_t r = 0; r < rows; ++r) {
          expected.push_back(ExpectedPaethRow(
              Bytes(filtered[r].begin(), filtered[r].begin() + static_cast<std::ptrdiff_t>(length)),
              last, bpp));
          last = expected.back();
        }

        if (rows == 1) {
          ASSERT_TRUE(
              png_decode::Unfilter(4, filtered[0].data(), made[0].Row(), above.Row(), length, bpp));
        } else if (rows == 2) {
          png_decode::UnfilterPaethPair(filtered[0].data(), filtered[1].data(), made[0].Row(),
                                        made[1].Row(), above.Row(), length, bpp);
        } else {
          const std::uint8_t* const src[4] = {filtered[0].data(), filtered[1].data(),
                                              filtered[2].data(), filtered[3].data()};
          std::uint8_t* const dst[4] = {made[0].Row(), made[1].Row(), made[2].Row(), made[3].Row()};
          png_decode::UnfilterPaethQuad(src, dst, above.Row(), length, bpp);
        }
        for (std::size_t r = 0; r < rows; ++r) {
          EXPECT_EQ(made[r].Content(), expected[r]) << "row " << r;
          EXPECT_TRUE(made[r].FrontIsZero()) << "row " << r;
          EXPECT_TRUE(made[r].GuardIsKept()) << "row " << r;
        }
        EXPECT_EQ(above.bytes, above_before) << "the row above is only read";
      }
    }
  }
}

}  // namespace
}  // namespace velmora
