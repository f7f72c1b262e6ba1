// The preview bitmap: resizing keeps the top-left corner, depths reduce colours.
#include "imaging/bitmap.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "tests/support/failure_text.h"
#include "tests/support/pixel_grid.h"

namespace velmora {
namespace {

// Pixels are read as three bytes each, stored blue, green, red, so the bytes are swapped back into
// Rgb order. Row() refuses a bad y, but x is not checked here: callers must keep it within the
// width.
Rgb PixelAt(const Bitmap& bitmap, std::int32_t x, std::int32_t y) {
  const std::uint8_t* p = bitmap.Row(y) + 3 * x;
  return Rgb{p[2], p[1], p[0]};
}

constexpr Rgb kWhite{255, 255, 255};

TEST(Bitmap, ResizingKeepsTheCornerAndWhitensTheRest) {
  Bitmap bitmap;
  bitmap.SetSize(2, 2);
  // Two pixels take 6 bytes, padded to a multiple of four: 8. Three pixels below take 9, padded to
  // 12.
  EXPECT_EQ(bitmap.Stride(), 8u);
  bitmap.SetPixel(0, 0, 1, 2, 3);
  bitmap.SetPixel(1, 1, 4, 5, 6);
  // This grows the width and drops a row at once, so one call covers both the kept corner and the
  // new white columns.
  bitmap.SetSize(3, 1);
  EXPECT_EQ(bitmap.Stride(), 12u);
  EXPECT_EQ(PixelAt(bitmap, 0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(PixelAt(bitmap, 1, 0), kWhite);
  EXPECT_EQ(PixelAt(bitmap, 2, 0), kWhite);
  bitmap.SetSize(2, 2);
  EXPECT_EQ(PixelAt(bitmap, 1, 1), kWhite);  // the row that went away does not come back
  bitmap.SetPixel(0, 1, 9, 9, 9);
  bitmap.FillWhite();
  EXPECT_EQ(PixelAt(bitmap, 0, 1), kWhite);
}

TEST(Bitmap, RowsOutsideTheBitmapAreRefused) {
  Bitmap bitmap;
  // A bitmap that was never sized has no rows, so even row 0 throws.
  EXPECT_THROW(bitmap.Row(0), std::out_of_range);
  bitmap.SetSize(4, 3);
  EXPECT_NO_THROW(bitmap.Row(2));
  EXPECT_THROW(bitmap.Row(3), std::out_of_range);
  EXPECT_THROW(bitmap.Row(-1), std::out_of_range);
  // With width 4 the last column is 3, so x = 4 is the first one refused.
  EXPECT_THROW(bitmap.SetPixel(4, 0, 0, 0, 0), std::out_of_range);
}

TEST(Bitmap, LowerDepthsReduceWhatIsStoredAndWhatIsWritten) {
  Bitmap bitmap;
  bitmap.SetSize(2, 1);
  bitmap.SetPixel(0, 0, 136, 136, 136);
  bitmap.SetPixel(1, 0, 250, 10, 240);
  // Pixels already stored are reduced by this call itself, with no new write.
  bitmap.SetDepth(4);
  EXPECT_EQ(PixelAt(bitmap, 0, 0), (Rgb{128, 128, 128}));
  EXPECT_EQ(PixelAt(bitmap, 1, 0), (Rgb{255, 0, 255}));
  // The reduction starts from the 128 grey left by depth 4, not from the original 136.
  bitmap.SetDepth(1);
  EXPECT_EQ(PixelAt(bitmap, 0, 0), kWhite);
  bitmap.SetDepth(24);  // going up keeps every colour
  EXPECT_EQ(PixelAt(bitmap, 0, 0), kWhite);
  bitmap.SetPixel(1, 0, 1, 2, 3);
  EXPECT_EQ(PixelAt(bitmap, 1, 0), (Rgb{1, 2, 3}));
  bitmap.SetDepth(8);
  // The same colour survived at depth 24; here it is reduced as it is written.
  bitmap.SetPixel(1, 0, 1, 2, 3);
  EXPECT_EQ(PixelAt(bitmap, 1, 0), (Rgb{0, 0, 0}));
}

// CheckCanMake stands in for SetSize where a bitmap is not drawn: it must
// fail exactly where SetSize fails, with the same text, and pass elsewhere.
TEST(Bitmap, CheckCanMakeFailsExactlyAsSetSize) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t width, height;
    bool fits;
  };
  // A negative width counts as fitting; only the huge size must fail.
  const Case cases[] = {
      {0, 0, true}, {-5, 3, true}, {1, 1, true}, {640, 480, true}, {kMax, kMax, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    if (c.fits) {
      EXPECT_NO_THROW(Bitmap::CheckCanMake(c.width, c.height));
      EXPECT_NO_THROW(Bitmap().SetSize(c.width, c.height));
    } else {
      Bitmap bitmap;
      EXPECT_EQ(testing::FailureTextOf([&] { Bitmap::CheckCanMake(c.width, c.height); }),
                testing::FailureTextOf([&] { bitmap.SetSize(c.width, c.height); }));
      // The failed SetSize must leave the new bitmap empty.
      EXPECT_TRUE(bitmap.Empty());
    }
  }
}

}  // namespace
}  // namespace velmora
