// The lines below "Done.": what each export outcome tells, and the facts an
// export gathers for them.
#include "core/done_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

struct DetailCase {
  const char* label;
  DoneFacts facts;
  std::vector<std::string> lines;
};

class DoneDetailsTable : public ::testing::TestWithParam<DetailCase> {};

TEST_P(DoneDetailsTable, TellsOneLineForEachSurprise) {
  EXPECT_EQ(DoneDetails(GetParam().facts), GetParam().lines);
}

DoneFacts Skipped(std::vector<std::size_t> lines) {
  DoneFacts facts;
  facts.skipped_lines = std::move(lines);
  return facts;
}

DoneFacts Outside(std::int64_t right, std::int64_t bottom) {
  DoneFacts facts;
  facts.right_band = right;
  facts.bottom_band = bottom;
  return facts;
}

DoneFacts Reduced(int depth, bool palette) {
  DoneFacts facts;
  facts.reduced_depth = depth;
  facts.palette_sheet = palette;
  return facts;
}

DoneFacts Stale(std::vector<std::string> names) {
  DoneFacts facts;
  facts.stale_atlas_files = std::move(names);
  return facts;
}

DoneFacts All() {
  DoneFacts facts = Skipped({2});
  facts.bottom_band = 1;
  facts.reduced_depth = 1;
  facts.stale_atlas_files = {"dance.tres"};
  return facts;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoneDetailsTable,
    ::testing::Values(
        DetailCase{"nothing", DoneFacts{}, {}},
        DetailCase{"one skipped line",
                   Skipped({3}),
                   {"line 4 was skipped: row 4 of dance.png is empty, and dance.txt lists the "
                    "names of the other lines only"}},
        DetailCase{"two skipped lines",
                   Skipped({2, 4}),
                   {"lines 3 and 5 were skipped: rows 3 and 5 of dance.png are empty, and "
                    "dance.txt lists the names of the other lines only"}},
        DetailCase{"many skipped lines",
                   Skipped({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                   {"lines 1, 2, 3, 4, 5, 6, 7, 8 and 2 more were skipped: rows 1, 2, 3, 4, 5, "
                    "6, 7, 8 and 2 more of dance.png are empty, and dance.txt lists the names "
                    "of the other lines only"}},
        DetailCase{"right band",
                   Outside(1, 0),
                   {"pixels outside every cell are in no frame: 1 pixel column at the right of "
                    "the sheet"}},
        DetailCase{"both bands",
                   Outside(3, 5),
                   {"pixels outside every cell are in no frame: 3 pixel columns at the right and "
                    "5 pixel rows at the bottom of the sheet"}},
        DetailCase{"palette",
                   Reduced(8, true),
                   {"colours were reduced to the 256 halftone colours: the palette sheet has no "
                    "alpha channel, so its frames come from the preview copy"}},
        DetailCase{"grey of depth 2",
                   Reduced(4, false),
                   {"colours were reduced to the 16 standard colours: the grey sheet has no "
                    "alpha channel, so its frames come from the preview copy"}},
        DetailCase{"stale atlas",
                   Stale({"dance.json"}),
                   {"an older dance.json in the folder was not renewed and no longer matches "
                    "dance.png"}},
        DetailCase{"all, in order",
                   All(),
                   {"line 3 was skipped: row 3 of dance.png is empty, and dance.txt lists the "
                    "names of the other lines only",
                    "pixels outside every cell are in no frame: 1 pixel row at the bottom of the "
                    "sheet",
                    "colours were reduced to black and white: the grey sheet has no alpha "
                    "channel, so its frames come from the preview copy",
                    "an older dance.tres in the folder was not renewed and no longer matches "
                    "dance.png"}}),
    [](const ::testing::TestParamInfo<DetailCase>& info) {
      std::string name = info.param.label;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// An export gathers the facts itself.
class DoneFactsOfExport : public ::testing::Test {
 protected:
  // A sheet of `width` × `height` pixels of colour type 6 or, with a
  // palette, of colour type 3 (two entries, no tRNS).
  void Load(std::uint32_t width, std::uint32_t height, bool palette = false) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::uint32_t y = 0; y < height; ++y) {
      std::vector<std::uint8_t> row;
      for (std::uint32_t x = 0; x < width; ++x) {
        if (palette) {
          row.push_back(static_cast<std::uint8_t>((x + y) % 2));
        } else {
          row.insert(row.end(), {static_cast<std::uint8_t>(x * 20),
                                 static_cast<std::uint8_t>(y * 20), 90, 255});
        }
      }
      rows.push_back(row);
    }
    const std::string path = sheet_dir_.File("sheet.png");
    if (palette) {
      testing::WriteBytes(path, testing::MakePng(width, height, 8, 3, rows,
                                                 {{"PLTE", {10, 200, 30, 250, 20, 40}}}));
    } else {
      testing::WriteBytes(path, testing::MakePng(width, height, 8, 6, rows));
    }
    sheet_.LoadSheet(path);
  }

  ExportOutcome Export(const std::string& h, const std::string& v,
                       const std::vector<std::string>& lines,
                       AtlasFormat atlas = AtlasFormat::kNone) {
    ExportInputs inputs{folder_.path(), h, v, lines, atlas};
    return ExportDance(inputs, sheet_, [](const std::string&) {});
  }

  testing::TempDir sheet_dir_;
  testing::TempDir folder_;
  BasePatternSheet sheet_;
};

TEST_F(DoneFactsOfExport, AnExactSheetAndFullScenarioTellNothing) {
  Load(8, 4);
  const ExportOutcome done = Export("4", "2", {"a 0 1 2 3 4 5 6 7", "b 7 6 5 4 3 2 1 0"});
  ASSERT_EQ(done.kind, ExportOutcome::Kind::kDone);
  EXPECT_TRUE(done.done_details.empty());
}

TEST_F(DoneFactsOfExport, SkippedLinesBandsAndAnOlderAtlasAreTold) {
  Load(9, 5);  // cells of 2 × 2: one column and one row in no cell
  testing::WriteText(folder_.File("dance.tres"), "older");
  const ExportOutcome done = Export(
      "4", "2", {"a 0 1 2 3 4 5 6 7", "", "b 7 6 5 4 3 2 1 0", "half 1 2"}, AtlasFormat::kJson);
  ASSERT_EQ(done.kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(done.done_details,
            (std::vector<std::string>{
                "lines 2 and 4 were skipped: rows 2 and 4 of dance.png are empty, and dance.txt "
                "lists the names of the other lines only",
                "pixels outside every cell are in no frame: 1 pixel column at the right and 1 "
                "pixel row at the bottom of the sheet",
                "an older dance.tres in the folder was not renewed and no longer matches "
                "dance.png"}));
}

TEST_F(DoneFactsOfExport, APaletteSheetTellsItsReducedColours) {
  Load(8, 4, true);
  const ExportOutcome done = Export("4", "2", {"a 0 1 2 3 4 5 6 7"});
  ASSERT_EQ(done.kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(done.done_details,
            (std::vector<std::string>{"colours were reduced to the 256 halftone colours: the "
                                      "palette sheet has no alpha channel, so its frames come "
                                      "from the preview copy"}));
}

}  // namespace
}  // namespace velmora
