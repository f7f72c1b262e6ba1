// Large pictures are drawn in two bands on two threads.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/failure.h"
#include "imaging/bitmap.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

Bitmap Render(const TPNGObject& png) {
  Bitmap bitmap;
  png.CopyToBitmap(bitmap);
  return bitmap;
}

// Large pictures are drawn in two bands at once: every row of both must
// come out as one band draws it, and a fault in the lower band alone fails.
TEST(RenderBands, LargePicturesDrawEveryRowAndFailFromEitherBand) {
  constexpr std::int32_t kWidth = 1024, kHeight = 2048;  // two bands' worth
  TPNGObject rgba;
  rgba.MakeBlank(6, 8, kWidth, kHeight);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* c = rgba.ColourRow(y) + 3 * x;
      c[0] = static_cast<std::uint8_t>(x);
      c[1] = static_cast<std::uint8_t>(y);
      c[2] = static_cast<std::uint8_t>(x ^ y);
      rgba.AlphaRow(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
    }
  }
  const Bitmap bitmap = Render(rgba);
  std::int64_t wrong = 0;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const unsigned a = rgba.AlphaRow(y)[x];
      const std::uint8_t* c = rgba.ColourRow(y) + 3 * x;
      const std::uint8_t* out = bitmap.Row(y) + 3 * x;
      for (int k = 0; k < 3; ++k) {
        if (out[k] != (c[k] * a + 255 * (255 - a) + 255) / 256) ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);

  TPNGObject palette;
  palette.MakeBlank(3, 8, kWidth, kHeight);
  palette.Data().palette = {{1, 2, 3}};
  palette.ColourRow(kHeight - 1)[kWidth - 1] = 1;  // the last pixel names no entry
  EXPECT_THROW(
      {
        try {
          Render(palette);
        } catch (const Failure& f) {
          EXPECT_EQ(f.Text(), png_messages::kNoSuchPaletteEntry);
          throw;
        }
      },
      Failure);
}

}  // namespace
}  // namespace velmora
