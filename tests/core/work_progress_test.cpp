// What Open and the export tell a progress bar: shares that only go forward,
// many along the way, and 1 at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/progress.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

struct HeardShares : Progress {
  std::vector<double> shares;
  void Advance(double done) override { shares.push_back(done); }
};

void ExpectForwardToOne(const std::vector<double>& shares, std::size_t at_least) {
  ASSERT_GE(shares.size(), at_least);
  for (std::size_t i = 1; i < shares.size(); ++i) {
    EXPECT_GE(shares[i], shares[i - 1]) << "share " << i << " went back";
  }
  EXPECT_GE(shares.front(), 0.0);
  EXPECT_DOUBLE_EQ(shares.back(), 1.0);
}

// An RGBA sheet of noise, which deflate cannot shrink: a file of about
// side * side * 4 bytes, read in many pieces.
std::string NoiseSheet(const testing::TempDir& dir, std::uint32_t side) {
  std::mt19937 random(20);
  std::vector<std::vector<std::uint8_t>> rows(side, std::vector<std::uint8_t>(side * 4));
  for (auto& row : rows) {
    for (auto& byte : row) byte = static_cast<std::uint8_t>(random());
  }
  const std::string path = dir.File("noise.png");
  testing::WriteBytes(path, testing::MakePng(side, side, 8, 6, rows));
  return path;
}

TEST(WorkProgressTest, ThePartsOfAWholeGoOnlyForward) {
  HeardShares whole;
  ProgressPart first(&whole, 0, 0.5);
  ProgressPart second(&whole, 0.5, 1);
  first.Advance(0.5);
  first.Advance(0.2);  // a second reading from the start: dropped
  first.Advance(std::int64_t{4}, std::int64_t{4});
  second.Advance(std::int64_t{1}, std::int64_t{0});  // no total yet: nothing
  second.Advance(2.0);                               // past the end: the end
  EXPECT_EQ(whole.shares, (std::vector<double>{0.25, 0.5, 1.0}));
  ProgressPart(nullptr, 0, 1).Advance(1.0);  // nobody listening: no harm
}

TEST(WorkProgressTest, OpenTellsTheShareOfTheFileReadAndEndsAtOne) {
  const testing::TempDir dir;
  const std::string path = NoiseSheet(dir, 512);
  for (const PreviewUse use : {PreviewUse::kShown, PreviewUse::kExportOnly}) {
    HeardShares heard;
    BasePatternSheet sheet;
    sheet.LoadSheet(path, use, &heard);
    ExpectForwardToOne(heard.shares, 4);
    EXPECT_EQ(sheet.Width(), 512);
  }
}

TEST(WorkProgressTest, AFailedOpenNeverReachesOne) {
  const testing::TempDir dir;
  const std::string path = dir.File("cut.png");
  std::vector<std::uint8_t> bytes = testing::ReadBytes(NoiseSheet(dir, 256));
  bytes.resize(bytes.size() / 2);
  testing::WriteBytes(path, bytes);
  HeardShares heard;
  BasePatternSheet sheet;
  EXPECT_ANY_THROW(sheet.LoadSheet(path, PreviewUse::kShown, &heard));
  for (const double share : heard.shares) EXPECT_LT(share, 1.0);
}

TEST(WorkProgressTest, ExportTellsTheLinesComposedAndTheRowsWrittenAndEndsAtOne) {
  const testing::TempDir dir;
  BasePatternSheet sheet;
  sheet.LoadSheet(NoiseSheet(dir, 512));
  ExportInputs inputs{dir.path(), "16", "16", {}};
  for (int line = 0; line < 12; ++line) {
    inputs.editor_lines.push_back("line" + std::to_string(line) + " 0 1 2 3 4 5 6 " +
                                  std::to_string(line));
  }
  HeardShares heard;
  std::string message;
  const ExportOutcome outcome = ExportDance(
      inputs, sheet, [&](const std::string& text) { message = text; }, &heard);
  ASSERT_EQ(outcome.kind, ExportOutcome::Kind::kDone) << message;
  // At least one share per line composed and per row of dance.png written.
  ExpectForwardToOne(heard.shares, 12 + 12 * 32);
}

}  // namespace
}  // namespace velmora
