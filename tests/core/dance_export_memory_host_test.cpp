// The export streams dance.png a band at a time: its resident growth stays
// a small fraction of the dance sheet's rows, which it never holds whole.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/support/child_run.h"
#include "tests/support/png_builder.h"
#include "tests/support/process_memory.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// 128 editor lines of a 128 x 128 cell: a dance sheet of 1024 x 16384
// pixels, 64 MiB of colour and alpha rows, every band drawn.
TEST(DanceExportMemory, ResidentGrowthStaysFarBelowTheDanceSheet) {
  if (testing::kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory skews peaks";
  const testing::TempDir dir;
  constexpr std::uint32_t kSide = 128;
  std::vector<std::vector<std::uint8_t>> rows(kSide);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      rows[y].insert(rows[y].end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                     static_cast<std::uint8_t>(x ^ y), 255});
    }
  }
  testing::WriteBytes(dir.File("sheet.png"), testing::MakePng(kSide, kSide, 8, 6, rows));
  BasePatternSheet sheet;
  sheet.LoadSheet(dir.File("sheet.png"));
  const ExportInputs inputs{dir.path(), "1", "1",
                            std::vector<std::string>(128, "spin 0 0 0 0 0 0 0 0")};
  constexpr long kDanceRowsKiB = 1024L * 16384 * 4 / 1024;

  // In the child: the growth of its high-water mark over the export, in KiB,
  // or a reason it cannot be measured.
  const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
    testing::StartPeakAfresh();
    const long before = testing::StatusKiB("VmRSS");
    if (before < 0 || testing::StatusKiB("VmHWM") > before + 1024) {
      return "skip: the peak cannot be reset here";
    }
    const ExportOutcome done = ExportDance(inputs, sheet, [](const std::string&) {});
    if (done.kind != ExportOutcome::Kind::kDone) return "export did not end with Done";
    return std::to_string(testing::StatusKiB("VmHWM") - before);
  });
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
  if (outcome.text.rfind("skip: ", 0) == 0) GTEST_SKIP() << outcome.text.substr(6);
  ASSERT_FALSE(outcome.text.empty());
  ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(outcome.text[0]))) << outcome.text;
  const long growth_kib = std::stol(outcome.text);
  std::printf("[peak] 1024 x 16384 dance sheet (%ld KiB of rows): %ld KiB of growth\n",
              kDanceRowsKiB, growth_kib);
  EXPECT_LT(growth_kib, kDanceRowsKiB / 4);
  // The file written is the whole dance sheet: its header tells the size.
  const std::vector<std::uint8_t> png = testing::ReadBytes(dir.File("dance.png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + 16, png.begin() + 24),
            (std::vector<std::uint8_t>{0, 0, 0x04, 0, 0, 0, 0x40, 0}));
}

}  // namespace
}  // namespace velmora
