// A large plain picture's rows have their pages backed ahead of the writes
// on a thread of their own. The rows are what the file holds, whole or, for
// data cut short, up to the last row its data completes, with the rest zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/failure.h"
#include "imaging/decode/png_decoder.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_in_memory.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// RGBA, 8 bits: 2400 x 1800 takes 16.5 MB of colour and alpha rows, past
// the size whose pages are backed ahead.
constexpr std::uint32_t kWidth = 2400;
constexpr std::uint32_t kHeight = 1800;

std::uint8_t Sample(std::uint32_t x, std::uint32_t y, int c) {
  return static_cast<std::uint8_t>(c == 0 ? x : c == 1 ? y : c == 2 ? (x ^ y) : 255 - x);
}

Bytes Rows() {
  Bytes raw((std::size_t{4} * kWidth + 1) * kHeight);
  std::size_t at = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    raw[at++] = 0;
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 4; ++c) raw[at++] = Sample(x, y, c);
    }
  }
  return raw;
}

struct Outcome {
  std::string text;
  Picture picture;
};

Outcome Decode(const Bytes& file) {
  testing::PngInMemory in_memory(file);
  Outcome o;
  try {
    DecodePng(in_memory.Source(), o.picture);
  } catch (const Failure& f) {
    o.text = f.Text();
  }
  return o;
}

// How many rows hold the file's pixels (B, G, R and alpha); every row after
// the first that does not must be all zero.
std::uint32_t RowsAsWritten(const Picture& p) {
  std::uint32_t rows = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    const std::uint8_t* colour = p.colour.data() + y * p.colour_stride;
    const std::uint8_t* alpha = p.alpha.data() + std::size_t{y} * kWidth;
    bool written = true, zero = true;
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::uint8_t px[4] = {colour[3 * x + 2], colour[3 * x + 1], colour[3 * x], alpha[x]};
      for (int c = 0; c < 4; ++c) {
        written = written && px[c] == Sample(x, y, c);
        zero = zero && px[c] == 0;
      }
    }
    if (rows == y && written) {
      ++rows;
    } else if (!zero) {
      ADD_FAILURE() << "row " << y << " is neither the file's nor zero";
      return rows;
    }
  }
  return rows;
}

TEST(RowPagesAhead, RowsOfALargePictureAreTheFiles) {
  testing::PngBuilder b;
  b.Signature().Ihdr(kWidth, kHeight, 8, 6).Idat(Rows(), 1).Iend();
  const Outcome o = Decode(b.data());
  EXPECT_EQ(o.text, "");
  EXPECT_EQ(RowsAsWritten(o.picture), kHeight);
}

TEST(RowPagesAhead, DataCutShortLeavesTheRowsItCompletes) {
  const Bytes raw = Rows();
  // The first 700 rows and part of the next, deflated whole.
  const std::size_t row_bytes = std::size_t{4} * kWidth + 1;
  const Bytes part(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(700 * row_bytes + 99));
  testing::PngBuilder b;
  b.Signature().Ihdr(kWidth, kHeight, 8, 6).Idat(part, 1).Iend();
  const Outcome o = Decode(b.data());
  EXPECT_EQ(o.text,
            "This \"Portable Network Graphics\" image is invalid because it has missing image "
            "parts.");
  EXPECT_EQ(RowsAsWritten(o.picture), 700u);
}

}  // namespace
}  // namespace velmora
