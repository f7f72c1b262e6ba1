// What the export-only load of a sheet leaves out, seen in the resident size
// of a child process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "tests/support/child_run.h"
#include "tests/support/png_builder.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::MakePng;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// What an export-only load of a large alpha sheet saves: its preview copy
// (3 bytes a pixel) is asked for but never touched, so it never becomes
// resident; a shown load holds it once every row is read, and holds none of
// it while no row is.
TEST(BasePatternSheet, ExportOnlyLoadOfAnAlphaSheetNeverHoldsThePreview) {
  if (testing::kUnderAddressSanitizer)
    GTEST_SKIP() << "resident sizes swell under AddressSanitizer";
  constexpr std::uint32_t kWidth = 2048, kHeight = 1024;
  TempDir dir;
  const std::vector<Bytes> rows(kHeight, Bytes(kWidth * 4, 0x80));
  WriteBytes(dir.File("sheet.png"), MakePng(kWidth, kHeight, 8, 6, rows));
  auto peak_kb = [&](PreviewUse use, bool read_rows) {
    const testing::ChildOutcome outcome = testing::RunInChild([&] {
      BasePatternSheet sheet;
      sheet.LoadSheet(dir.File("sheet.png"), use);
      if (read_rows) {
        unsigned sum = 0;
        for (std::int32_t y = 0; y < sheet.Height(); ++y) sum += sheet.PreviewRow(y)[0];
        if (sum == 0) return std::string("blank");
      }
      return std::string(sheet.HasPreview() ? "preview" : "none");
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.text, use == PreviewUse::kShown ? "preview" : "none");
    return outcome.peak_rss_kb;
  };
  const long shown = peak_kb(PreviewUse::kShown, true);
  const long unread = peak_kb(PreviewUse::kShown, false);
  const long exported = peak_kb(PreviewUse::kExportOnly, false);
  constexpr long kPreviewKb = kWidth * kHeight * 3 / 1024;
  std::printf(
      "[peak] 2048 x 1024 RGBA: %ld KiB shown and read, %ld KiB shown unread, %ld KiB "
      "export-only\n",
      shown, unread, exported);
  EXPECT_GT(shown - exported, kPreviewKb * 3 / 4);
  EXPECT_LT(unread - exported, kPreviewKb / 4);
}

}  // namespace
}  // namespace velmora
