// "Done." notes a dance.png larger than the textures engines draw.
#include "core/texture_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

TEST(TextureLimitNotes, NameEachLimitPassedAndTheLinesThatFit) {
  const std::string k8192 = "more than the 8192 on a side that many GPUs (WebGL, phones) draw: ";
  const std::string k16384 =
      "more than the 16384 on a side that most desktop GPUs (and Godot) draw: ";
  // The lines that fit are the limit divided by the band height and rounded down: 8192 / 64 is 128
  // and 16384 / 64 is 256. A side of exactly 8192 gives no note, and a height past both limits
  // gives both. A width of 8200 is not helped by fewer lines, so that note speaks of smaller
  // cells.
  const struct {
    std::int64_t w, h, band;
    std::string notes;
  } cases[] = {
      {8192, 8192, 64, ""},
      {512, 8256, 64,
       "dance.png is 512 x 8256 pixels, " + k8192 + "up to 128 editor lines fit under it."},
      {512, 16448, 64,
       "dance.png is 512 x 16448 pixels, " + k8192 +
           "up to 128 editor lines fit under it.\ndance.png is 512 x 16448 pixels, " + k16384 +
           "up to 256 editor lines fit under it."},
      {8200, 100, 100,
       "dance.png is 8200 x 100 pixels, " + k8192 +
           "its eight frames side by side are too wide; smaller cells fit."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextureLimitNotes(c.w, c.h, c.band), c.notes) << c.w << " x " << c.h;
  }
}

TEST(TextureLimitNotes, ComeWithDone) {
  testing::TempDir dir;
  // One cell of 1 x 64 pixels: 130 lines make a dance.png 8320 pixels tall.
  const std::vector<std::vector<std::uint8_t>> rows(64, std::vector<std::uint8_t>(4, 200));
  testing::WriteBytes(dir.File("sheet.png"), testing::MakePng(1, 64, 8, 6, rows));
  BasePatternSheet sheet;
  sheet.LoadSheet(dir.File("sheet.png"));
  // The single cell of the sheet has index 0, so no other index would be accepted.
  const std::vector<std::string> lines(130, "a 0 0 0 0 0 0 0 0");
  ExportInputs inputs{dir.path(), "1", "1", lines};
  const ExportOutcome outcome = ExportDance(inputs, sheet, [](const std::string&) {});
  EXPECT_EQ(outcome.kind, ExportOutcome::Kind::kDone);
  std::string details;
  // The details are joined with line breaks, the way TextureLimitNotes separates its notes, so
  // both can be compared as one text.
  for (const std::string& line : outcome.done_details)
    details += (details.empty() ? "" : "\n") + line;
  EXPECT_EQ(details, TextureLimitNotes(8, 130 * 64, 64));
  // Two empty texts would also be equal above; this makes sure that a note was really given.
  EXPECT_NE(details.find("up to 128 editor lines"), std::string::npos);
}

}  // namespace
}  // namespace velmora
