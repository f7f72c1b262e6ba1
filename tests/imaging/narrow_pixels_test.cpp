// Pixels of one and two bytes under every filter: Sub, Average and Paeth
// look one pixel to the left, and for the first pixel that neighbour lies in
// front of the row, where it must read as zero and stay inside the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/tpng_object.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PngBuilder;

// Filter types Sub, Average and Paeth look one pixel to the left; with a
// pixel of one or two bytes that neighbour lies in front of the row for the
// first pixel, which must read as zero and stay inside the buffer.
TEST(NarrowPixels, UnfilterLikeLibpng) {
  struct Kind {
    int bit_depth, colour_type, bytes_per_pixel;
  };
  std::mt19937 random(7);
  for (const Kind kind : {Kind{8, 0, 1}, Kind{16, 0, 2}, Kind{8, 4, 2}}) {
    constexpr std::uint32_t kWidth = 9, kHeight = 6;
    Bytes raw;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      raw.push_back(static_cast<std::uint8_t>(1 + y % 4));  // Sub, Up, Average, Paeth
      for (int i = 0; i < static_cast<int>(kWidth) * kind.bytes_per_pixel; ++i) {
        raw.push_back(static_cast<std::uint8_t>(random()));
      }
    }
    testing::TempDir dir;
    PngBuilder()
        .Signature()
        .Ihdr(kWidth, kHeight, kind.bit_depth, kind.colour_type)
        .Idat(raw)
        .Iend()
        .Save(dir.File("f.png"));
    const testing::OracleImage oracle = testing::OracleDecode(dir.File("f.png"));
    TPNGObject png;
    png.LoadPngFile(dir.File("f.png"));
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const std::size_t at = (y * kWidth + x) * oracle.channels;
        // Grey (its high byte at 16 bits) in the colour row, alpha in the alpha row.
        const int shift = kind.bit_depth == 16 ? 8 : 0;
        EXPECT_EQ(png.ColourRow(y)[x], oracle.samples[at] >> shift)
            << kind.bit_depth << "/" << kind.colour_type << " at " << x << "," << y;
        if (kind.colour_type == 4) {
          EXPECT_EQ(png.AlphaRow(y)[x], oracle.samples[at + 1]) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora
