// The cell grid shared by the export and the window: counts to cells, the
// cells that cover a sheet, the bands that belong to no cell, the cell under
// a pixel, and what one sheet pixel gives the export.
#include "core/cell_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/sheet_pixel.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Checks how a sheet is cut into cells and how pixels, cells and frame indices map onto each
// other. Two tables list sheets with the grid they should give, one from count texts and one from
// numbers with margins and gaps. Further tests walk over pixels and go from pixel to cell to frame
// and back to the cell's origin, which ties the lookups to each other. A cut comes first in each
// of these, since the cover, the cell lookup and the frame origin are worked out from its grid.
// The last tests read single sheet pixels with their alpha and key colour flag.
struct GridCase {
  const char* label;
  std::int64_t width, height;
  const char* h_text;
  const char* v_text;
  bool has_grid;
  std::int64_t cell_width, cell_height;
  std::int64_t rows, right_band, bottom_band;
};

// GoogleTest prints a parameter through this operator, so a failing case is reported by its label.
std::ostream& operator<<(std::ostream& os, const GridCase& c) { return os << c.label; }

class CellGridTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(CellGridTable, CutsTheSheet) {
  const GridCase& c = GetParam();
  const std::optional<CellGrid> grid = CellGridOfTexts(c.h_text, c.v_text, c.width, c.height);
  // A mismatch stops the case before the grid is dereferenced. Refused cases end at the return
  // below, so the zeros in their remaining fields are never compared.
  ASSERT_EQ(grid.has_value(), c.has_grid);
  if (!grid) return;
  EXPECT_EQ(grid->cell_width, c.cell_width);
  EXPECT_EQ(grid->cell_height, c.cell_height);
  const SheetCells cover = CoverSheet(*grid, c.width, c.height);
  // The number of columns is fixed by the H count, while the rows may go past the V count when
  // more whole cells fit below.
  EXPECT_EQ(cover.columns, grid->across);
  EXPECT_EQ(cover.rows, c.rows);
  EXPECT_EQ(cover.right_band, c.right_band);
  EXPECT_EQ(cover.bottom_band, c.bottom_band);
}

// Cell sizes are whole divisions and the bands are what remains. For "uneven both ways", 127 div 4
// = 31 leaves 3 columns and 97 div 2 = 48 leaves 1 row. "$10" is hexadecimal 16, so 64 pixels give
// cells 4 wide. For "columns never go past H", 100 div 40 = 2 uses 80 pixels, and the other 20
// become the right band although ten more cells would fit there. A count of 11 on 10 pixels
// divides to 0 and gives no grid.
INSTANTIATE_TEST_SUITE_P(
    Sheets, CellGridTable,
    ::testing::Values(
        GridCase{"even", 128, 96, "4", "2", true, 32, 48, 2, 0, 0},
        GridCase{"uneven", 100, 60, "3", "2", true, 33, 30, 2, 1, 0},
        GridCase{"uneven both ways", 127, 97, "4", "2", true, 31, 48, 2, 3, 1},
        GridCase{"hexadecimal counts", 64, 64, "$10", "0x8", true, 4, 8, 8, 0, 0},
        GridCase{"one cell of the whole sheet", 7, 5, "1", "1", true, 7, 5, 1, 0, 0},
        GridCase{"cells of one pixel", 7, 5, "7", "5", true, 1, 1, 5, 0, 0},
        // V = 40 leaves 20 rows below the grid: ten more whole rows of cells
        // (frame indices 40 to 49), which the export copies.
        GridCase{"whole rows below the V grid rows", 10, 100, "1", "40", true, 10, 2, 50, 0, 0},
        GridCase{"columns never go past H", 100, 10, "40", "1", true, 2, 10, 1, 20, 0},
        GridCase{"count above the size", 10, 10, "11", "1", false, 0, 0, 0, 0, 0},
        GridCase{"negative count", 10, 10, "-1", "1", false, 0, 0, 0, 0, 0},
        GridCase{"both counts negative", 10, 10, "-1", "-1", false, 0, 0, 0, 0, 0},
        GridCase{"zero", 10, 10, "0", "1", false, 0, 0, 0, 0, 0},
        GridCase{"not integer text", 10, 10, "3 ", "1", false, 0, 0, 0, 0, 0},
        GridCase{"empty text", 10, 10, "1", "", false, 0, 0, 0, 0, 0},
        GridCase{"no sheet", 0, 0, "1", "1", false, 0, 0, 0, 0, 0}));

// Reading the texts and cutting the sheet can fail separately: a zero or a non-number is refused
// while reading, but a negative count is read and refused only by the cut.
TEST(CellGrid, CountsAreReadBeforeTheSheetIsAsked) {
  // The export tells unusable texts from counts that leave no cell.
  EXPECT_FALSE(ReadCellCounts("0", "1").has_value());
  EXPECT_FALSE(ReadCellCounts("1", "x").has_value());
  // "$7FFFFFFF" is the largest 32-bit signed value and must come through without overflow.
  const std::optional<CellCounts> counts = ReadCellCounts("-3", "$7FFFFFFF");
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->across, -3);
  EXPECT_EQ(counts->down, 0x7FFFFFFF);
  EXPECT_FALSE(CutIntoCells(*counts, 65535, 65535).has_value());
}

// Every pixel's cell, found from the pixel, names a frame whose cell (by the
// export's own mapping) holds that pixel; pixels in the bands have no cell.
TEST(CellGrid, CellUnderEachPixelAgreesWithTheFrameMapping) {
  // Width, height, H and V. The second sheet has 50 rows of cells for a V of 40, so frames past H
  // · V are covered too. The third has 3 x 3 cells and bands on both sides, 1 pixel right and 2
  // below.
  for (const auto& [w, h, across, down] :
       std::vector<std::array<int, 4>>{{100, 60, 3, 2}, {10, 100, 1, 40}, {13, 11, 4, 3}}) {
    const CellGrid grid = *CellGridOfTexts(std::to_string(across), std::to_string(down), w, h);
    const SheetCells cover = CoverSheet(grid, w, h);
    for (std::int64_t y = 0; y < h; ++y) {
      for (std::int64_t x = 0; x < w; ++x) {
        const std::optional<CellPlace> place = CellAtPixel(grid, cover, x, y);
        // Without spacing the bands are the only pixels outside a cell, so this one test decides
        // for the whole sheet.
        const bool in_band = x >= w - cover.right_band || y >= h - cover.bottom_band;
        ASSERT_EQ(place.has_value(), !in_band) << x << "," << y;
        if (!place) continue;
        const std::int64_t frame = FrameOfCell(grid, *place);
        // The way back uses the frame index alone, so an error in either direction puts the pixel
        // outside the cell found here.
        const CellOrigin origin = CellOfFrame(grid, static_cast<std::int32_t>(frame));
        EXPECT_TRUE(CellInside(grid, origin, w, h));
        EXPECT_TRUE(x >= origin.x && x < origin.x + grid.cell_width) << x << "," << y;
        EXPECT_TRUE(y >= origin.y && y < origin.y + grid.cell_height) << x << "," << y;
      }
    }
  }
  const CellGrid grid = *CellGridOfTexts("3", "2", 100, 60);
  const SheetCells cover = CoverSheet(grid, 100, 60);
  // Positions off the sheet are answered with no cell: one step left of it, and row 60, the first
  // one below it.
  EXPECT_FALSE(CellAtPixel(grid, cover, -1, 0).has_value());
  EXPECT_FALSE(CellAtPixel(grid, cover, 0, 60).has_value());
  // Frame 5 is column 2, row 1: columns 66 to 98, rows 30 to 59.
  EXPECT_EQ(FrameOfCell(grid, *CellAtPixel(grid, cover, 98, 59)), 5);
  // The cell's first pixel, opposite the last one checked above; with 3 columns, 1 · 3 + 2 = 5.
  EXPECT_EQ(FrameOfCell(grid, *CellAtPixel(grid, cover, 66, 30)), 5);
}

// Offsets and gaps: the cell size and the cells' places follow the sheet's
// margin and the gaps between cells.
struct SpacedCase {
  const char* label;
  std::int64_t width, height;
  std::int32_t across, down;
  // In order: left offset, top offset, gap between columns, gap between rows. The offset is taken
  // off once, at the left or top, and the gaps only between cells.
  CellSpacing spacing;
  bool has_grid;
  std::int64_t cell_width, cell_height;
  std::int64_t rows, right_band, bottom_band;
  CellOrigin frame_5;  // where frame index 5 starts
};

std::ostream& operator<<(std::ostream& os, const SpacedCase& c) { return os << c.label; }

class SpacedGridTable : public ::testing::TestWithParam<SpacedCase> {};

TEST_P(SpacedGridTable, CutsTheSheet) {
  const SpacedCase& c = GetParam();
  // The counts go in as numbers here, so this table tests the cut without the reading of texts.
  const std::optional<CellGrid> grid =
      CutIntoCells({c.across, c.down}, c.width, c.height, c.spacing);
  ASSERT_EQ(grid.has_value(), c.has_grid);
  if (!grid) return;
  EXPECT_EQ(grid->cell_width, c.cell_width);
  EXPECT_EQ(grid->cell_height, c.cell_height);
  const SheetCells cover = CoverSheet(*grid, c.width, c.height);
  EXPECT_EQ(cover.rows, c.rows);
  EXPECT_EQ(cover.right_band, c.right_band);
  EXPECT_EQ(cover.bottom_band, c.bottom_band);
  // In the 3 x 2 cases frame 5 is the last cell, column 2 of row 1, so its origin depends on the
  // offset, the cell size and the gap in both directions.
  const CellOrigin five = CellOfFrame(*grid, 5);
  EXPECT_EQ(five.x, c.frame_5.x);
  EXPECT_EQ(five.y, c.frame_5.y);
}

// The size is (sheet − offset − (count − 1) · gap) div count. For "gap only" that is (100 − 10)
// div 3 = 30 and (60 − 3) div 2 = 28, with frame 5 at 2 · 35 = 70 and 28 + 3 = 31. "whole rows
// below V" gets (100 − 1 − 39) div 40 = 1 pixel high cells; 50 of them with 49 gaps and the offset
// fill the 100 rows. "gap leaves no pixel" has (10 − 8) div 3 = 0 and is refused, as negative
// spacing is.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SpacedGridTable,
    ::testing::Values(
        // 8 cells of 30 with a margin of 1 and gaps of 2: 1 + 8·30 + 7·2 + 1.
        SpacedCase{
            "margin and gap", 256, 128, 8, 4, {1, 1, 2, 2}, true, 30, 30, 4, 1, 1, {1 + 5 * 32, 1}},
        SpacedCase{"margin only", 100, 60, 3, 2, {4, 2, 0, 0}, true, 32, 29, 2, 0, 0, {68, 31}},
        SpacedCase{"gap only", 100, 60, 3, 2, {0, 0, 5, 3}, true, 30, 28, 2, 0, 1, {70, 31}},
        // (100 − 3 − 2·4) div 3 = 29, 2 px left over on the right.
        SpacedCase{"uneven leftover",
                   100,
                   60,
                   3,
                   2,
                   {3, 0, 4, 0},
                   true,
                   29,
                   30,
                   2,
                   2,
                   0,
                   {3 + 2 * 33, 30}},
        // Below the V grid rows further whole rows fit, gaps between them.
        SpacedCase{
            "whole rows below V", 10, 100, 1, 40, {0, 1, 0, 1}, true, 10, 1, 50, 0, 0, {0, 11}},
        SpacedCase{"all zero is the plain cut", 100, 60, 3, 2, {}, true, 33, 30, 2, 1, 0, {66, 30}},
        SpacedCase{"gap leaves no pixel", 10, 10, 3, 1, {0, 0, 4, 0}, false, 0, 0, 0, 0, 0, {}},
        SpacedCase{"offset leaves no pixel", 10, 10, 1, 1, {10, 0, 0, 0}, false, 0, 0, 0, 0, 0, {}},
        SpacedCase{"negative offset", 10, 10, 1, 1, {-1, 0, 0, 0}, false, 0, 0, 0, 0, 0, {}},
        SpacedCase{"negative gap", 10, 10, 2, 1, {0, 0, 0, -1}, false, 0, 0, 0, 0, 0, {}}));

// At offset and gap 0 the cut is exactly the plain one, whatever the sheet
// and counts: the same cells, rows, bands and cell under every pixel.
TEST(CellGrid, ZeroSpacingIsThePlainCut) {
  // A fixed seed makes each run try the same sheets, so a failing trial can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped before the
    // remainder is taken. The result lies in 0 to below − 1, and below must not be 0.
    return (seed >> 8) % below;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const std::int64_t w = 1 + next(300), h = 1 + next(300);
    // Counts reach 40 while a side can be as small as 1 pixel, so some trials may have no grid;
    // both ways must then refuse.
    const CellCounts counts{static_cast<std::int32_t>(1 + next(40)),
                            static_cast<std::int32_t>(1 + next(40))};
    const std::optional<CellGrid> spaced = CutIntoCells(counts, w, h, CellSpacing{});
    const std::optional<CellGrid> plain =
        CellGridOfTexts(std::to_string(counts.across), std::to_string(counts.down), w, h);
    ASSERT_EQ(spaced.has_value(), plain.has_value()) << w << "x" << h;
    if (!spaced) continue;
    // The expected values are worked out here by plain division, not taken from the other grid, so
    // a fault shared by both cuts would still show.
    EXPECT_EQ(spaced->cell_width, w / counts.across);
    EXPECT_EQ(spaced->cell_height, h / counts.down);
    const SheetCells a = CoverSheet(*spaced, w, h);
    EXPECT_EQ(a.rows, h / spaced->cell_height);
    EXPECT_EQ(a.right_band, w - counts.across * spaced->cell_width);
    EXPECT_EQ(a.bottom_band, h - a.rows * spaced->cell_height);
    // Frames from −1000 to 999, so negative ones are included. Division truncates towards zero:
    // with 3 columns, frame −1 is column −1 of row 0 and starts one cell width left of the sheet.
    const std::int32_t frame = static_cast<std::int32_t>(next(2000)) - 1000;
    const CellOrigin origin = CellOfFrame(*spaced, frame);
    EXPECT_EQ(origin.x, (frame % counts.across) * spaced->cell_width);
    EXPECT_EQ(origin.y, (frame / counts.across) * spaced->cell_height);
    const std::int64_t x = next(static_cast<std::uint32_t>(w));
    const std::int64_t y = next(static_cast<std::uint32_t>(h));
    const std::optional<CellPlace> place = CellAtPixel(*spaced, a, x, y);
    // Columns end at the H count, rows at the number of whole rows that fit.
    const bool in_cell = x / spaced->cell_width < counts.across && y / spaced->cell_height < a.rows;
    ASSERT_EQ(place.has_value(), in_cell);
    if (place) {
      EXPECT_EQ(place->column, x / spaced->cell_width);
      EXPECT_EQ(place->row, y / spaced->cell_height);
    }
  }
}

// The margin and the gaps belong to no cell; every other pixel's cell holds it.
TEST(CellGrid, MarginAndGapsBelongToNoCell) {
  // Offsets 2 and 1, gaps 3 and 2. A column therefore repeats every 10 + 3 = 13 pixels and a row
  // every 13 + 2 = 15.
  const CellGrid grid = *CutIntoCells({3, 2}, 40, 30, {2, 1, 3, 2});
  ASSERT_EQ(grid.cell_width, 10);   // (40 − 2 − 6) div 3
  ASSERT_EQ(grid.cell_height, 13);  // (30 − 1 − 2) div 2
  const SheetCells cover = CoverSheet(grid, 40, 30);
  for (std::int64_t y = 0; y < 30; ++y) {
    for (std::int64_t x = 0; x < 40; ++x) {
      // Cells cover x = 2 to 11, 15 to 24 and 28 to 37. The test for x >= 2 is needed because a
      // negative remainder would pass as below 10: (0 − 2) % 13 is −2.
      const bool in_column = x >= 2 && (x - 2) % 13 < 10 && (x - 2) / 13 < 3;
      const bool in_row = y >= 1 && (y - 1) % 15 < 13 && (y - 1) / 15 < 2;
      const std::optional<CellPlace> place = CellAtPixel(grid, cover, x, y);
      ASSERT_EQ(place.has_value(), in_column && in_row) << x << "," << y;
      if (!place) continue;
      const CellOrigin origin = OriginOfCell(grid, *place);
      EXPECT_TRUE(x >= origin.x && x < origin.x + grid.cell_width);
      EXPECT_TRUE(y >= origin.y && y < origin.y + grid.cell_height);
    }
  }
}

// Typing a cell size fills the counts; cutting by them gives that size back.
TEST(CellGrid, CountsForACellSize) {
  struct Case {
    std::int64_t cell_w, cell_h, width, height;
    CellSpacing spacing;
    std::optional<std::pair<std::int32_t, std::int32_t>> counts;
  };
  // For the spaced sheet, 8 cells take 1 + 8 · 30 + 7 · 2 = 255 of 256 pixels. The refused cases
  // are a sheet narrower than the cell, a size of 0, and an offset of 95 that leaves 5 pixels for
  // a cell of 10.
  for (const Case& c : std::vector<Case>{
           {32, 48, 128, 96, {}, std::pair{4, 2}},
           {30, 30, 256, 128, {1, 1, 2, 2}, std::pair{8, 4}},
           {33, 30, 100, 60, {}, std::pair{3, 2}},
           {10, 10, 9, 100, {}, std::nullopt},
           {0, 10, 100, 100, {}, std::nullopt},
           {10, 10, 100, 100, {95, 0, 0, 0}, std::nullopt},
       }) {
    const std::optional<CellCounts> counts =
        CountsForCellSize(c.cell_w, c.cell_h, c.width, c.height, c.spacing);
    ASSERT_EQ(counts.has_value(), c.counts.has_value()) << c.cell_w << "x" << c.cell_h;
    if (!counts) continue;
    EXPECT_EQ(counts->across, c.counts->first);
    EXPECT_EQ(counts->down, c.counts->second);
    // The round trip depends on the sizes chosen: 3 columns of a 100 pixel sheet are cut 33 wide,
    // so 33 comes back and 30 would not.
    const CellGrid grid = *CutIntoCells(*counts, c.width, c.height, c.spacing);
    EXPECT_EQ(grid.cell_width, c.cell_w);
    EXPECT_EQ(grid.cell_height, c.cell_h);
  }
}

TEST(CellGrid, ReadsPixelPairs) {
  EXPECT_EQ(ReadPixelPair("2,3")->x, 2);
  EXPECT_EQ(ReadPixelPair("2,3")->y, 3);
  // Either half takes a sign or the hexadecimal form, as the counts do.
  EXPECT_EQ(ReadPixelPair("-1,$10")->y, 16);
  EXPECT_EQ(ReadPixelPair("-1,$10")->x, -1);
  // A pair is exactly two numbers around one comma; blanks next to the comma, a missing half and a
  // third number are refused.
  for (const char* bad : {"", "2", "2,", ",3", "2 ,3", "2, 3", "a,1", "1,2,3"}) {
    EXPECT_FALSE(ReadPixelPair(bad).has_value()) << bad;
  }
}

// Holds one sheet that Load fills from a file it writes first. Calling Load again overwrites that
// file and replaces the sheet, so a test can go through several colour types.
class SheetPixelTest : public ::testing::Test {
 protected:
  // A 2 x 1 sheet of the colour type from PNG sample rows.
  void Load(int colour_type, const std::vector<std::uint8_t>& row) {
    const std::string path = dir_.File("sheet.png");
    testing::WriteBytes(path, testing::MakePng(2, 1, 8, colour_type, {row}));
    sheet_.LoadSheet(path);
  }
  testing::TempDir dir_;
  BasePatternSheet sheet_;
};

TEST_F(SheetPixelTest, AlphaSheetGivesItsSamples) {
  // Both pixels have the same colour and differ in alpha alone, which shows that a fully
  // transparent pixel keeps its colour.
  Load(6, {10, 20, 30, 128, 10, 20, 30, 0});
  for (int x : {0, 1}) {
    const SheetPixel p = ReadSheetPixel(sheet_, x, 0);
    EXPECT_EQ(p.colour, (Rgb{10, 20, 30}));
    EXPECT_EQ(p.alpha, x == 0 ? 128 : 0);
    // On an alpha sheet transparency comes from the samples, so even the top-left pixel is not
    // marked as key colour.
    EXPECT_FALSE(p.key_colour);
  }
  // Grey with alpha holds two samples a pixel: grey 77 with alpha 200, then 78 with 0. The grey
  // fills the three colour channels.
  Load(4, {77, 200, 78, 0});
  EXPECT_EQ(ReadSheetPixel(sheet_, 0, 0).colour, (Rgb{77, 77, 77}));
  EXPECT_EQ(ReadSheetPixel(sheet_, 1, 0).alpha, 0);
}

TEST_F(SheetPixelTest, KeyColourSheetMatchesExactly) {
  // The top-left pixel sets the key colour; its neighbour is one step away in blue and must stay
  // opaque.
  Load(2, {255, 0, 255, 255, 0, 254});
  const SheetPixel key = ReadSheetPixel(sheet_, 0, 0);
  EXPECT_TRUE(key.key_colour);
  // A key colour pixel reports alpha 0 but still its own colour; the others on such a sheet report
  // 255.
  EXPECT_EQ(key.alpha, 0);
  EXPECT_EQ(key.colour, (Rgb{255, 0, 255}));
  const SheetPixel near = ReadSheetPixel(sheet_, 1, 0);
  EXPECT_FALSE(near.key_colour);
  EXPECT_EQ(near.alpha, 255);
  EXPECT_EQ(near.colour, (Rgb{255, 0, 254}));
}

}  // namespace
}  // namespace velmora
