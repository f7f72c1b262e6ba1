// Cells without a visible pixel: found on alpha and key-colour sheets, noted
// in words, and listed after "Done." for the lines that use them.
#include "core/empty_cells.h"

#include <gtest/gtest.h>

#include "core/dance_check.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Three cells of 2 × 1 across, then a margin pixel: the middle cell holds
// only a pixel of alpha 0 (alpha) or of the key colour (RGB), the margin a
// visible pixel that belongs to no cell.
class EmptyCellTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const bool alpha = GetParam();
    const std::string path = dir_.File("sheet.png");
    std::vector<std::uint8_t> row;
    // Pixels: key/clear, seen | clear, clear | seen, clear | seen (gap).
    for (const bool seen : {false, true, false, false, true, false, true}) {
      if (alpha) {
        row.insert(row.end(), {9, 9, 9, static_cast<std::uint8_t>(seen ? 255 : 0)});
      } else {
        row.insert(row.end(), {static_cast<std::uint8_t>(seen ? 9 : 255), 0, 255});
      }
    }
    testing::WriteBytes(path, testing::MakePng(7, 1, 8, alpha ? 6 : 2, {row}));
    sheet_.LoadSheet(path);
  }

  CellBounds Bounds() const {
    const CellGrid grid = *CutIntoCells({3, 1}, 7, 1, {0, 0, 0, 0});
    return BoundsOfSheet(sheet_, grid, {3, 1}, sheet_.IsAlphaSheet());
  }

  testing::TempDir dir_;
  BasePatternSheet sheet_;
};

TEST_P(EmptyCellTest, FindsTheCellsThatShowNothing) {
  const EmptyCellMap cells(sheet_, Bounds(), sheet_.IsAlphaSheet());
  EXPECT_FALSE(cells.FrameIsEmpty(0));
  EXPECT_TRUE(cells.FrameIsEmpty(1));
  EXPECT_FALSE(cells.FrameIsEmpty(2));
  // Outside the sheet is an error of its own, not an empty cell.
  EXPECT_FALSE(cells.FrameIsEmpty(3));
  EXPECT_FALSE(cells.FrameIsEmpty(-1));
  const LineReading walk = ReadEditorLine("walk 0 1 2 1 0 1 2 1");
  EXPECT_EQ(cells.EmptyFramesOf(walk), std::vector<std::int32_t>{1});
  EXPECT_EQ(EmptyCellNote(cells.EmptyFramesOf(walk)), "frame 1 is an empty cell");
}

TEST_P(EmptyCellTest, DoneListsTheLinesThatUseOne) {
  ExportInputs inputs{dir_.path(), "3", "1", {"walk 0 1 2 0 1 2 0 1", "", "run 0 2 0 2 0 2 0 2"}};
  EXPECT_EQ(EmptyCellDoneDetails(inputs, sheet_),
            std::vector<std::string>{
                "line 1 (walk): frame 1 is an empty cell, exported as a transparent frame"});
  // An export that would not end with "Done." has no such lines.
  inputs.editor_lines.push_back("bad 0 1 2 3 4 5 6 x");
  EXPECT_TRUE(EmptyCellDoneDetails(inputs, sheet_).empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, EmptyCellTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "alpha" : "key_colour";
                         });

TEST(EmptyCellNote, NamesEachFrame) {
  EXPECT_EQ(EmptyCellNote({}), "");
  EXPECT_EQ(EmptyCellNote({12}), "frame 12 is an empty cell");
  EXPECT_EQ(EmptyCellNote({3, 12}), "frames 3 and 12 are empty cells");
  EXPECT_EQ(EmptyCellNote({3, 5, 12}), "frames 3, 5 and 12 are empty cells");
}

}  // namespace
}  // namespace velmora
