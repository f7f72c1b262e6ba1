// The preview copy drawn a band at a time: every row, asked for in any
// order, holds the bytes of the whole copy CopyToBitmap draws, and only the
// bands asked for are drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/failure.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object_preview.h"
#include "tests/support/failure_text.h"

namespace velmora {
namespace {

using testing::FailureTextOf;

// A byte that looks random, the same on every run.
std::uint8_t Noise(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
  std::uint32_t h = x * 0x9E3779B1u ^ (y + salt) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  return static_cast<std::uint8_t>(h >> 24);
}

struct Kind {
  const char* name;
  int colour_type;
  int bit_depth;
  // Colours drawn from so few values that a colour key meets many pixels.
  bool few_colours = false;
  std::vector<std::uint8_t> trns;  // none when empty
  int palette_size = 0;            // palette pictures
};

// A picture of that kind and size, its rows filled with noise.
TPNGObject PictureOf(const Kind& kind, std::int32_t width, std::int32_t height) {
  TPNGObject png;
  png.MakeBlank(kind.colour_type, kind.bit_depth, width, height);
  Picture& p = png.Data();
  const std::size_t row_bytes =
      (static_cast<std::size_t>(width) * ColourRowBitsPerPixel(p.colour_type, p.bit_depth) + 7) / 8;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = png.ColourRow(y);
    for (std::size_t i = 0; i < row_bytes; ++i) {
      const std::uint8_t n = Noise(static_cast<std::uint32_t>(i), y, 1);
      row[i] = kind.few_colours ? static_cast<std::uint8_t>(n & 0x80) : n;
      // Two-bit palette indices are stored in four bits: 0 to 3 each.
      if (kind.colour_type == 3 && kind.bit_depth == 2) row[i] &= 0x33;
    }
    if (std::uint8_t* alpha = png.AlphaRow(y)) {
      for (std::int32_t x = 0; x < width; ++x) {
        // Runs of clear and opaque pixels with mixed ones between.
        const std::uint8_t n = Noise(x / 8, y, 2);
        alpha[x] = n < 90 ? 0 : (n < 180 ? 255 : Noise(x, y, 3));
      }
    }
  }
  for (int i = 0; i < kind.palette_size; ++i) {
    p.palette.push_back(Rgb{Noise(i, 0, 4), Noise(i, 0, 5), Noise(i, 0, 6)});
  }
  if (!kind.trns.empty()) {
    p.has_trns = true;
    p.trns = kind.trns;
  }
  return png;
}

std::vector<Kind> Kinds() {
  std::vector<std::uint8_t> partial(256);
  for (int i = 0; i < 256; ++i) partial[i] = static_cast<std::uint8_t>(i * 37);
  return {
      {"rgb8 plain", 2, 8, false, {}, 0},
      {"rgb16 plain", 2, 16, false, {}, 0},
      {"rgb8 key colour", 2, 8, true, {0, 0x80, 0, 0, 0, 0x80}, 0},
      {"rgba8", 6, 8, false, {}, 0},
      {"rgba16", 6, 16, false, {}, 0},
      {"grey alpha", 4, 8, false, {}, 0},
      {"grey1", 0, 1, false, {}, 0},
      {"grey2", 0, 2, false, {}, 0},
      {"grey4 key colour", 0, 4, false, {0, 9}, 0},
      {"grey8", 0, 8, false, {}, 0},
      {"grey16 key colour", 0, 16, true, {0x80, 0x00}, 0},
      {"palette1", 3, 1, false, {}, 2},
      {"palette2 key colour", 3, 2, false, {255, 0, 255}, 4},
      {"palette4 reduced", 3, 4, false, {}, 16},
      {"palette8 reduced", 3, 8, false, {}, 256},
      {"palette8 partial", 3, 8, false, partial, 256},
  };
}

struct Size {
  std::int32_t width, height;
};

// Odd widths (rows with padding), a single row, heights that end a band
// (the rows of one page) exactly, just after one and just before one, and
// a sheet drawn a row at a time.
const Size kSizes[] = {{37, 41}, {1, 1}, {50, 26}, {50, 27}, {3, 340}, {129, 22}, {1400, 5}};

void ExpectSameRows(const Bitmap& whole, const PreviewCopy& copy, const std::string& what) {
  ASSERT_EQ(copy.Width(), whole.Width()) << what;
  ASSERT_EQ(copy.Height(), whole.Height()) << what;
  const std::int32_t h = copy.Height();
  // The edges first, then every row from the top.
  std::vector<std::int32_t> order = {h - 1, 0, h / 2};
  for (std::int32_t y = 0; y < h; ++y) order.push_back(y);
  const std::size_t bytes = static_cast<std::size_t>(copy.Width()) * 3;
  for (const std::int32_t y : order) {
    ASSERT_EQ(std::memcmp(copy.Row(y), whole.Row(y), bytes), 0) << what << ", row " << y;
  }
}

TEST(PreviewCopy, EveryRowHoldsTheWholeCopysBytes) {
  for (const Kind& kind : Kinds()) {
    for (const Size size : kSizes) {
      const TPNGObject png = PictureOf(kind, size.width, size.height);
      const std::string what = std::string(kind.name) + " " + std::to_string(size.width) + "x" +
                               std::to_string(size.height);
      Bitmap rendered;
      png.CopyToBitmap(rendered);
      rendered.SetDepth(24);
      ExpectSameRows(rendered, PreviewCopy(png, PreviewCopy::Colours::kRendered), what);
      Bitmap exact;
      png.CopyToBitmapExactly(exact);
      ExpectSameRows(exact, PreviewCopy(png, PreviewCopy::Colours::kExact), what + " exact");
    }
  }
}

TEST(PreviewCopy, DrawsOnlyTheBandsAskedFor) {
  const Kind rgba{"rgba8", 6, 8, false, {}, 0};
  // 40 pixels a row: a band is the rows of one page, 34 of 120 bytes.
  const TPNGObject png = PictureOf(rgba, 40, 5 * 34 + 3);
  const PreviewCopy copy(png, PreviewCopy::Colours::kRendered);
  ASSERT_EQ(copy.BandRows(), 34);
  EXPECT_FALSE(copy.InPlace());
  EXPECT_EQ(copy.RowsDrawn(), 0);
  copy.Row(copy.Height() - 1);  // the last band: 3 rows
  EXPECT_EQ(copy.RowsDrawn(), 3);
  copy.Row(34 + 1);
  copy.Row(2 * 34 - 1);  // the same band again
  EXPECT_EQ(copy.RowsDrawn(), 3 + 34);
  EXPECT_THROW(copy.Row(copy.Height()), std::out_of_range);
  EXPECT_THROW(copy.Row(-1), std::out_of_range);
}

TEST(PreviewCopy, AWideSheetIsDrawnARowAtATime) {
  const TPNGObject png = PictureOf(Kind{"palette8", 3, 8, false, {}, 256}, 2000, 30);
  const PreviewCopy copy(png, PreviewCopy::Colours::kRendered);
  EXPECT_EQ(copy.BandRows(), 1);
  for (std::int32_t y = 0; y < copy.Height(); y += 10) copy.Row(y);
  EXPECT_EQ(copy.RowsDrawn(), 3);
}

TEST(PreviewCopy, AnRgbPictureWithoutAKeyIsReadInPlace) {
  for (const int depth : {8, 16}) {
    const TPNGObject png = PictureOf(Kind{"rgb", 2, depth, false, {}, 0}, 7, 20);
    const PreviewCopy copy(png, PreviewCopy::Colours::kRendered);
    EXPECT_TRUE(copy.InPlace()) << depth;
    EXPECT_EQ(copy.Row(19), png.ColourRow(19)) << depth;
    EXPECT_EQ(copy.RowsDrawn(), 0) << depth;
  }
  const TPNGObject keyed = PictureOf(Kind{"rgb key", 2, 8, true, {0, 0, 0, 0, 0, 0}, 0}, 7, 20);
  EXPECT_FALSE(PreviewCopy(keyed, PreviewCopy::Colours::kRendered).InPlace());
}

// Drawing fails on an index without a palette entry: the copy fails where
// it is made, with the same text, whichever row holds the index.
TEST(PreviewCopy, AnIndexWithoutAnEntryFailsWhereTheCopyIsMade) {
  for (const std::int32_t bad_row : {0, 20, 36}) {
    TPNGObject png = PictureOf(Kind{"palette8", 3, 8, false, {}, 256}, 5, 37);
    png.Data().palette.resize(200);
    for (std::int32_t y = 0; y < png.PictureHeight(); ++y) {
      for (std::int32_t x = 0; x < 5; ++x) png.ColourRow(y)[x] %= 200;
    }
    // A byte past the width is no pixel and names nothing.
    png.ColourRow(0)[5] = 250;
    EXPECT_NO_THROW(PreviewCopy(png, PreviewCopy::Colours::kRendered)) << bad_row;
    png.ColourRow(bad_row)[4] = 230;
    Bitmap whole;
    EXPECT_EQ(FailureTextOf([&] { png.CopyToBitmap(whole); }), png_messages::kNoSuchPaletteEntry);
    EXPECT_EQ(FailureTextOf([&] { PreviewCopy(png, PreviewCopy::Colours::kRendered); }),
              png_messages::kNoSuchPaletteEntry)
        << bad_row;
  }
}

TEST(PreviewCopy, AnEmptyImageHasNoCopy) {
  const TPNGObject empty;
  EXPECT_EQ(FailureTextOf([&] { PreviewCopy(empty, PreviewCopy::Colours::kRendered); }),
            png_messages::kNoValidHeader);
}

}  // namespace
}  // namespace velmora
