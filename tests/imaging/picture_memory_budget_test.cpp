// The memory a picture may take is checked before its rows or its preview
// bitmap are allocated: against available memory plus free swap and the room
// under the process's control-group limits. A picture that cannot fit fails
// with the out-of-memory text; a preview bitmap that cannot be made, with the
// system's reason or "システム リソースが足りません", never the memory text.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/failure.h"
#include "base/file_errors.h"
#include "base/memory_budget.h"
#include "imaging/bitmap.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/failure_text.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
namespace msg = png_messages;
using testing::FailureTextOf;

// A 1024 x 1024 RGBA sheet: 3 MiB of colour rows and 1 MiB of alpha rows.
std::string RgbaSheet(const testing::TempDir& dir) {
  const std::vector<std::uint8_t> rows(1024 * (1 + 1024 * 4), 0);
  testing::PngBuilder()
      .Signature()
      .Ihdr(1024, 1024, 8, 6)
      .Idat(rows)
      .Iend()
      .Save(dir.File("sheet.png"));
  return dir.File("sheet.png");
}

TEST(MemoryBudget, RowsBeyondTheBudgetFailAsOutOfMemoryBeforeTheyAreAllocated) {
  testing::TempDir dir;
  const std::string sheet = RgbaSheet(dir);
  {
    TPNGObject png(MemoryBudget::Fixed(4u << 20));  // exactly the rows
    png.LoadPngFile(sheet);
    EXPECT_EQ(png.PictureWidth(), 1024);
  }
  {
    TPNGObject png(MemoryBudget::Fixed((4u << 20) - 1));
    png.MakeBlank(6, 8, 2, 2);
    EXPECT_EQ(FailureTextOf([&] { png.LoadPngFile(sheet); }), msg::kOutOfMemory);
    // Refused before the header was taken on: the picture is empty.
    EXPECT_FALSE(png.HasHeader());
    EXPECT_EQ(png.PictureWidth(), 0);
  }
  // The dance sheet's rows are checked the same way; the picture is kept.
  TPNGObject png(MemoryBudget::Fixed(1u << 20));
  png.MakeBlank(6, 8, 2, 2);
  EXPECT_EQ(FailureTextOf([&] { png.MakeBlank(6, 8, 1024, 1024); }), msg::kOutOfMemory);
  EXPECT_EQ(png.PictureWidth(), 2);
}

TEST(MemoryBudget, PreviewBitmapThatCannotBeMadeGivesTheSystemsResourceText) {
  testing::TempDir dir;
  TPNGObject png;
  png.LoadPngFile(RgbaSheet(dir));
  {
    // The rows fit; the preview bitmap (3 MiB) does not.
    Bitmap preview(MemoryBudget::Fixed(2u << 20));
    EXPECT_EQ(FailureTextOf([&] { png.CopyToBitmap(preview); }), kNoSystemResourcesText);
    EXPECT_EQ(FailureTextOf([&] { preview.SetSize(1024, 1024); }), kNoSystemResourcesText);
    EXPECT_EQ(
        FailureTextOf([&] { Bitmap::CheckCanMake(1024, 1024, MemoryBudget::Fixed(2u << 20)); }),
        kNoSystemResourcesText);
    EXPECT_TRUE(preview.Empty());
  }
  // Without a budget the system itself refuses a bitmap of some 10^19 bytes
  // and gives its reason.
  Bitmap preview(MemoryBudget::Fixed(std::nullopt));
  EXPECT_EQ(FailureTextOf([&] { preview.SetSize(INT32_MAX, INT32_MAX); }), SystemReason(ENOMEM));
  EXPECT_TRUE(preview.Empty());
  png.CopyToBitmap(preview);
  EXPECT_EQ(preview.Width(), 1024);
}

}  // namespace
}  // namespace velmora
