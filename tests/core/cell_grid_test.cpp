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

struct GridCase {
  const char* label;
  std::int64_t width, height;
  const char* h_text;
  const char* v_text;
  bool has_grid;
  std::int64_t cell_width, cell_height;
  std::int64_t rows, right_band, bottom_band;
};

std::ostream& operator<<(std::ostream& os, const GridCase& c) { return os << c.label; }

class CellGridTable : public ::testing::TestWithParam<GridCase> {};

TEST_P(CellGridTable, CutsTheSheet) {
  const GridCase& c = GetParam();
  const std::optional<CellGrid> grid = CellGridOfTexts(c.h_text, c.v_text, c.width, c.height);
  ASSERT_EQ(grid.has_value(), c.has_grid);
  if (!grid) return;
  EXPECT_EQ(grid->cell_width, c.cell_width);
  EXPECT_EQ(grid->cell_height, c.cell_height);
  const SheetCells cover = CoverSheet(*grid, c.width, c.height);
  EXPECT_EQ(cover.columns, grid->across);
  EXPECT_EQ(cover.rows, c.rows);
  EXPECT_EQ(cover.right_band, c.right_band);
  EXPECT_EQ(cover.bottom_band, c.bottom_band);
}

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

TEST(CellGrid, CountsAreReadBeforeTheSheetIsAsked) {
  // The export tells unusable texts from counts that leave no cell.
  EXPECT_FALSE(ReadCellCounts("0", "1").has_value());
  EXPECT_FALSE(ReadCellCounts("1", "x").has_value());
  const std::optional<CellCounts> counts = ReadCellCounts("-3", "$7FFFFFFF");
  ASSERT_TRUE(counts.has_value());
  EXPECT_EQ(counts->across, -3);
  EXPECT_EQ(counts->down, 0x7FFFFFFF);
  EXPECT_FALSE(CutIntoCells(*counts, 65535, 65535).has_value());
}

// Every pixel's cell, found from the pixel, names a frame whose cell (by the
// export's own mapping) holds that pixel; pixels in the bands have no cell.
TEST(CellGrid, CellUnderEachPixelAgreesWithTheFrameMapping) {
  for (const auto& [w, h, across, down] :
       std::vector<std::array<int, 4>>{{100, 60, 3, 2}, {10, 100, 1, 40}, {13, 11, 4, 3}}) {
    const CellGrid grid = *CellGridOfTexts(std::to_string(across), std::to_string(down), w, h);
    const SheetCells cover = CoverSheet(grid, w, h);
    for (std::int64_t y = 0; y < h; ++y) {
      for (std::int64_t x = 0; x < w; ++x) {
        const std::optional<CellPlace> place = CellAtPixel(grid, cover, x, y);
        const bool in_band = x >= w - cover.right_band || y >= h - cover.bottom_band;
        ASSERT_EQ(place.has_value(), !in_band) << x << "," << y;
        if (!place) continue;
        const std::int64_t frame = FrameOfCell(grid, *place);
        const CellOrigin origin = CellOfFrame(grid, static_cast<std::int32_t>(frame));
        EXPECT_TRUE(CellInside(grid, origin, w, h));
        EXPECT_TRUE(x >= origin.x && x < origin.x + grid.cell_width) << x << "," << y;
        EXPECT_TRUE(y >= origin.y && y < origin.y + grid.cell_height) << x << "," << y;
      }
    }
  }
  const CellGrid grid = *CellGridOfTexts("3", "2", 100, 60);
  const SheetCells cover = CoverSheet(grid, 100, 60);
  EXPECT_FALSE(CellAtPixel(grid, cover, -1, 0).has_value());
  EXPECT_FALSE(CellAtPixel(grid, cover, 0, 60).has_value());
  // Frame 5 is column 2, row 1: columns 66 to 98, rows 30 to 59.
  EXPECT_EQ(FrameOfCell(grid, *CellAtPixel(grid, cover, 98, 59)), 5);
  EXPECT_EQ(FrameOfCell(grid, *CellAtPixel(grid, cover, 66, 30)), 5);
}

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
  Load(6, {10, 20, 30, 128, 10, 20, 30, 0});
  for (int x : {0, 1}) {
    const SheetPixel p = ReadSheetPixel(sheet_, x, 0);
    EXPECT_EQ(p.colour, (Rgb{10, 20, 30}));
    EXPECT_EQ(p.alpha, x == 0 ? 128 : 0);
    EXPECT_FALSE(p.key_colour);
  }
  Load(4, {77, 200, 78, 0});
  EXPECT_EQ(ReadSheetPixel(sheet_, 0, 0).colour, (Rgb{77, 77, 77}));
  EXPECT_EQ(ReadSheetPixel(sheet_, 1, 0).alpha, 0);
}

TEST_F(SheetPixelTest, KeyColourSheetMatchesExactly) {
  Load(2, {255, 0, 255, 255, 0, 254});
  const SheetPixel key = ReadSheetPixel(sheet_, 0, 0);
  EXPECT_TRUE(key.key_colour);
  EXPECT_EQ(key.alpha, 0);
  EXPECT_EQ(key.colour, (Rgb{255, 0, 255}));
  const SheetPixel near = ReadSheetPixel(sheet_, 1, 0);
  EXPECT_FALSE(near.key_colour);
  EXPECT_EQ(near.alpha, 255);
  EXPECT_EQ(near.colour, (Rgb{255, 0, 254}));
}

}  // namespace
}  // namespace velmora
