// Finding a sheet's grid from its empty space: drawn sheets with margins,
// gaps, none, leftovers, touching sprites, sprites of separate parts and a
// single cell, and the repository's example sheet.
#include "core/grid_detection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

struct DrawnSheet {
  const char* label;
  std::vector<std::string> rows;  // '#' a visible pixel, '.' an empty one
  const char* options;            // what --detect-grid prints; "" for none found
};

std::ostream& operator<<(std::ostream& os, const DrawnSheet& c) { return os << c.label; }

// The drawing as an RGBA sheet ('.' transparent) or as an RGB one ('.' the
// key colour, magenta, in the top-left pixel).
std::vector<std::uint8_t> SheetFile(const std::vector<std::string>& rows, bool alpha) {
  std::vector<std::vector<std::uint8_t>> samples;
  for (const std::string& row : rows) {
    std::vector<std::uint8_t>& line = samples.emplace_back();
    for (const char c : row) {
      const bool seen = c == '#';
      if (alpha) {
        line.insert(line.end(), {40, 90, 160, static_cast<std::uint8_t>(seen ? 255 : 0)});
      } else if (seen) {
        line.insert(line.end(), {40, 90, 160});
      } else {
        line.insert(line.end(), {255, 0, 255});
      }
    }
  }
  return testing::MakePng(static_cast<std::uint32_t>(rows.front().size()),
                          static_cast<std::uint32_t>(rows.size()), 8, alpha ? 6 : 2, samples);
}

// A found grid cuts the sheet into cells of the size it names, and every
// visible pixel lies in one of them.
void ExpectGridHoldsEverySprite(const DetectedGrid& found, const std::vector<std::string>& rows) {
  const auto width = static_cast<std::int64_t>(rows.front().size());
  const auto height = static_cast<std::int64_t>(rows.size());
  const std::optional<CellGrid> grid = CutIntoCells(found.counts, width, height, found.spacing);
  ASSERT_TRUE(grid.has_value());
  EXPECT_EQ(grid->cell_width, found.cell_width);
  EXPECT_EQ(grid->cell_height, found.cell_height);
  const SheetCells cover = CoverSheet(*grid, width, height);
  EXPECT_GE(cover.rows, found.counts.down);
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != '#') continue;
      EXPECT_TRUE(CellAtPixel(*grid, cover, x, y).has_value()) << x << "," << y;
    }
  }
}

class DetectionTable : public ::testing::TestWithParam<DrawnSheet> {};

TEST_P(DetectionTable, FindsTheGridAPersonReads) {
  const DrawnSheet& c = GetParam();
  for (const bool alpha : {true, false}) {
    // The key colour is the top-left pixel's: it must be an empty one.
    if (!alpha && c.rows.front().front() != '.') continue;
    testing::TempDir dir;
    const std::string path = dir.File("sheet.png");
    testing::WriteBytes(path, SheetFile(c.rows, alpha));
    BasePatternSheet sheet;
    sheet.LoadSheet(path);
    const std::optional<DetectedGrid> found = DetectGrid(sheet);
    EXPECT_EQ(found ? GridOptionsText(*found) : std::string(), c.options)
        << (alpha ? "alpha sheet" : "key-colour sheet");
    if (found) ExpectGridHoldsEverySprite(*found, c.rows);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drawn, DetectionTable,
    ::testing::Values(DrawnSheet{"margin and gaps",
                                 {"...............",  //
                                  ".###..###..###.",  //
                                  ".###..###..###.",  //
                                  ".###..###..###.",  //
                                  "...............",  //
                                  "...............",  //
                                  ".###..###..###.",  //
                                  ".###..###..###.",  //
                                  ".###..###..###.",  //
                                  "..............."},
                                 "--h 3 --v 2 --offset 1,1 --gap 2,2"},
                      // Sprites that stand at different corners of their cells fill the
                      // cells between them: no margin, no gap.
                      DrawnSheet{"no margin or gap",
                                 {"....###.",  //
                                  "###.###.",  //
                                  "###.###.",  //
                                  "###.....",  //
                                  ".....###",  //
                                  ".###.###",  //
                                  ".###.###",  //
                                  ".###...."},
                                 "--h 2 --v 2"},
                      // Two pixels on the right are left over: (13 − 2 · 1) div 3 = 3.
                      DrawnSheet{"uneven leftover",
                                 {"###.###.###..",  //
                                  "#.#.#.#.#.#..",  //
                                  "###.###.###.."},
                                 "--h 3 --v 1 --gap 1,0"},
                      DrawnSheet{"8 x 4 with the last row partly empty",
                                 {"##.##.##.##.##.##.##.##",  //
                                  "##.##.##.##.##.##.##.##",  //
                                  ".......................",  //
                                  "##.##.##.##.##.##.##.##",  //
                                  "##.##.##.##.##.##.##.##",  //
                                  ".......................",  //
                                  "##.##.##.##.##.##.##.##",  //
                                  "##.##.##.##.##.##.##.##",  //
                                  ".......................",  //
                                  "##.##.##...............",  //
                                  "##.##.##..............."},
                                 "--h 8 --v 4 --gap 1,1"},
                      // Each sprite is two strokes with an empty column between; its
                      // neighbours two columns away say the strokes belong together.
                      DrawnSheet{"sprites of separate parts",
                                 {"#.#..#.#..#.#",  //
                                  "#.#..#.#..#.#"},
                                 "--h 3 --v 1 --gap 2,0"},
                      // The middle sprites touch across the line between the rows; the
                      // other two columns of cells say the line is a boundary.
                      DrawnSheet{"sprites touching in one cell of three",
                                 {"###.###.###",  //
                                  ".#...#...#.",  //
                                  ".....#.....",  //
                                  ".....#.....",  //
                                  ".#...#...#.",  //
                                  "###.###.###"},
                                 "--h 3 --v 2 --gap 1,0"},
                      // Sprites touching all along a row cannot be told apart by empty
                      // space: the row is one cell across.
                      DrawnSheet{"sprites touching everywhere",
                                 {"#########",  //
                                  "#########",  //
                                  ".........",  //
                                  "#########",  //
                                  "#########"},
                                 "--h 1 --v 2 --gap 0,1"},
                      DrawnSheet{"a single cell",
                                 {"......",  //
                                  "..##..",  //
                                  "..##..",  //
                                  "......"},
                                 "--h 1 --v 1"},
                      DrawnSheet{"nothing visible",
                                 {"....",  //
                                  "...."},
                                 ""}));

TEST(GridDetection, FindsTheExampleSheetsFourByTwo) {
  BasePatternSheet sheet;
  sheet.LoadSheet(VELMORA_EXAMPLES_DIR "/dancer.png");
  const std::optional<DetectedGrid> found = DetectGrid(sheet);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->counts.across, 4);
  EXPECT_EQ(found->counts.down, 2);
  // The figures stand 3 pixels in from their 32-pixel cells, 26 wide; the
  // cells are as small as that, and the rows, which touch, 48 high.
  EXPECT_EQ(GridOptionsText(*found), "--h 4 --v 2 --offset 3,0 --gap 6,0");
  EXPECT_EQ(found->cell_height, 48);
}

// One direction by itself: the most cells that hold content, then the
// fewest empty ones after them, then the pitch at which the content keeps
// its place in every cell.
TEST(GridDetection, OneDirection) {
  auto detect = [](const std::string& line) {
    std::vector<std::uint8_t> occupied;
    for (const char c : line) occupied.push_back(c == '#' ? 1 : 0);
    return DetectAxis(ProjectionOfLine(occupied));
  };
  EXPECT_EQ(detect("..##..##..##.."), (AxisGrid{3, 2, 2, 2}));
  EXPECT_EQ(detect("##..##..##.."), (AxisGrid{3, 0, 2, 2}));
  EXPECT_EQ(detect("..####.."), (AxisGrid{1, 0, 0, 8}));
  EXPECT_FALSE(detect("....").has_value());
  // Every other cell empty is not a grid of small cells: 2 cells, not 4.
  EXPECT_EQ(detect("##......##......").value().count, 2);
}

}  // namespace
}  // namespace velmora
