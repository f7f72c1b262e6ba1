// Exports that ask for far too much: a scenario of 100,000 lines, and count
// texts that make a dance sheet of gigabytes. Each runs in a child process,
// ends with its message in bounded memory and is never killed; the peaks are
// printed for the record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "core/scenario_lines.h"
#include "imaging/png_messages.h"
#include "tests/support/child_run.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ListFolder;
using testing::TempDir;

// Loads a sheet of `width` x `height` RGBA pixels whose colour names its column.
void LoadSheet(BasePatternSheet& sheet, const TempDir& dir, std::uint32_t width,
               std::uint32_t height) {
  std::vector<std::vector<std::uint8_t>> rows(height);
  for (auto& row : rows) {
    for (std::uint32_t x = 0; x < width; ++x) {
      row.insert(row.end(), {static_cast<std::uint8_t>(x), 1, 2, 255});
    }
  }
  testing::WriteBytes(dir.File("sheet.png"), testing::MakePng(width, height, 8, 6, rows));
  sheet.LoadSheet(dir.File("sheet.png"));
}

// The export's message, or the text of the failure it threw.
std::string ExportMessage(const ExportInputs& inputs, const BasePatternSheet& sheet) {
  std::string shown;
  try {
    ExportDance(inputs, sheet, [&](const std::string& text) { shown += text; });
  } catch (const Failure& failure) {
    return failure.Text();
  }
  return shown;
}

void Report(const testing::ChildOutcome& outcome, const std::string& what,
            std::chrono::steady_clock::time_point start, long limit_kb) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[peak] %s: %ld MB resident at most, %.2f s\n", what.c_str(),
              outcome.peak_rss_kb / 1024, seconds);
  ASSERT_TRUE(outcome.exited) << what << " killed by signal " << outcome.signal;
  if (!testing::kUnderAddressSanitizer) {
    EXPECT_LT(outcome.peak_rss_kb, limit_kb) << what;
  }
}

// Whether the system refuses an allocation far beyond its memory, as it does
// unless told to promise every request.
bool SystemRefusesHugeAllocations() {
  std::ifstream policy("/proc/sys/vm/overcommit_memory");
  int mode = 0;
  policy >> mode;
  return mode != 1;
}

// 100,000 editor lines, every other one a scenario line, on a 4 x 4 sheet
// cut into 2 x 2 cells: a dance sheet of 16 x 200,000 pixels and 50,000
// names, written whole.
TEST(HostileExport, HundredThousandLinesEndWithDone) {
  TempDir dir;
  BasePatternSheet sheet;
  LoadSheet(sheet, dir, 4, 4);
  std::string text;
  for (int i = 0; i < 100'000; ++i) {
    text +=
        i % 2 == 0 ? "n" + std::to_string(i) + " 0 1 2 3 3 2 1 0\r\n" : "not a scenario line\r\n";
  }
  const ExportInputs inputs{dir.path(), "2", "2", EditorLinesOfText(text)};
  ASSERT_EQ(inputs.editor_lines.size(), 100'000u);

  const auto start = std::chrono::steady_clock::now();
  const testing::ChildOutcome outcome =
      testing::RunInChild([&] { return ExportMessage(inputs, sheet); });
  Report(outcome, "100,000 editor lines", start, 256 * 1024);
  EXPECT_EQ(outcome.text, kDone);

  EXPECT_EQ(
      testing::ReadText(dir.File("dance.txt")).size(), 50'000 * 2 + [] {
        std::size_t digits = 0;
        for (int i = 0; i < 100'000; i += 2) digits += std::to_string(i).size() + 1;
        return digits;
      }());
  // Taller than the 65535 rows a sheet may have, so libpng reads it back.
  const testing::OracleImage dance = testing::OracleDecode(dir.File("dance.png"));
  EXPECT_EQ(dance.width, 16u);
  EXPECT_EQ(dance.height, 200'000u);
  auto alpha = [&](std::size_t x, std::size_t y) { return dance.rgba[(y * 16 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 199'999), 0);       // the last line is no scenario line
  EXPECT_EQ(alpha(15, 199'997), 65535);  // the one above it is
}

// A sheet 65535 pixels wide and one high, cut into one cell: each editor
// line adds a row of 524,280 pixels (2 MB). 100,000 lines ask for 210 GB,
// which the system refuses: the export ends with the out-of-memory text and
// writes nothing.
TEST(HostileExport, DanceSheetBeyondMemoryFailsAsOutOfMemory) {
  if (!SystemRefusesHugeAllocations()) GTEST_SKIP() << "this system promises any allocation";
  TempDir dir;
  BasePatternSheet sheet;
  LoadSheet(sheet, dir, 65535, 1);
  std::vector<std::string> lines(100'000, "wide 0 0 0 0 0 0 0 0");
  const ExportInputs inputs{dir.path(), "1", "1", lines};
  const auto start = std::chrono::steady_clock::now();
  const testing::ChildOutcome outcome =
      testing::RunInChild([&] { return ExportMessage(inputs, sheet); });
  Report(outcome, "524,280 x 100,000 dance sheet", start, 256 * 1024);
  EXPECT_EQ(outcome.text, png_messages::kOutOfMemory);
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"sheet.png"});
}

// The same sheet with 128 editor lines of which only the first is a
// scenario line: a dance sheet of 524,280 x 128 pixels (268 MB as colour
// and alpha rows) that the memory can hold. The export streams it into
// dance.png a band of one row at a time, so its peak stays within the
// picture's own size and a small margin, however its rows are held.
TEST(HostileExport, LargeDanceSheetIsStreamedWithoutASecondCopy) {
  TempDir dir;
  BasePatternSheet sheet;
  LoadSheet(sheet, dir, 65535, 1);
  std::vector<std::string> lines(128);
  lines[0] = "wide 0 0 0 0 0 0 0 0";
  const ExportInputs inputs{dir.path(), "1", "1", lines};
  const auto start = std::chrono::steady_clock::now();
  const testing::ChildOutcome outcome =
      testing::RunInChild([&] { return ExportMessage(inputs, sheet); });
  constexpr long kPictureKb = 524'280L * 128 * (3 + 1) / 1024;
  Report(outcome, "524,280 x 128 dance sheet, one line drawn", start, kPictureKb + 48 * 1024);
  EXPECT_TRUE(outcome.text == kDone || outcome.text == png_messages::kOutOfMemory) << outcome.text;
  if (outcome.text != kDone) return;
  EXPECT_EQ(testing::ReadText(dir.File("dance.txt")), "wide\r\n");
  // Its header tells the size; decoding it whole would cost as much again.
  const std::vector<std::uint8_t> png = testing::ReadBytes(dir.File("dance.png"));
  ASSERT_GT(png.size(), 24u);
  const std::vector<std::uint8_t> size(png.begin() + 16, png.begin() + 24);
  EXPECT_EQ(size, (std::vector<std::uint8_t>{0, 0x07, 0xFF, 0xF8, 0, 0, 0, 128}));
  EXPECT_LT(png.size(), 4u << 20);
}

}  // namespace
}  // namespace velmora
