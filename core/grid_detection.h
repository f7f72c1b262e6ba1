#pragma once
// Finding a sheet's grid from its own pixels, as a person reads it off the
// sheet: every cell boundary and gap falls in empty space, no sprite is cut,
// and the cells are as small as that allows. The sheet is looked at through
// two projections (which columns and which rows hold a visible pixel), so
// the search costs one pass over the pixels and a few over rows and columns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/cell_grid.h"

namespace velmora {

// One direction of a grid: `count` cells of `cell` pixels, the first at
// `offset`, `gap` pixels between neighbours.
struct AxisGrid {
  std::int64_t count = 1;
  std::int64_t offset = 0;
  std::int64_t gap = 0;
  std::int64_t cell = 0;

  bool operator==(const AxisGrid&) const = default;
};

// One direction of the sheet seen from the side: whether each column (or
// row) holds a visible pixel, and whether a sprite goes on across the line
// before it (a visible pixel beside, or diagonally beside, one on the other
// side). A boundary may lie only on a line that no sprite crosses; a gap
// only where nothing is visible.
struct AxisProjection {
  std::vector<std::uint8_t> occupied;
  std::vector<std::uint8_t> crossed;  // [0] unused
  // When lines that a few sprites touch across are let through as
  // boundaries: how many cells touch across each line. Of the grids that
  // fit, those whose boundaries are touched least win.
  std::vector<std::int64_t> touches;
};

// The projection of a strip of sprites in one dimension: crossed where two
// occupied places touch.
AxisProjection ProjectionOfLine(const std::vector<std::uint8_t>& occupied);

// The grid of one direction. The most cells that hold content win, then
// the fewest empty cells after them, then the pitch at which the content
// keeps its place in every cell, then the grid that spans the sheet most
// closely. Cells that hold something must follow one another
// without an empty one between them; a direction whose content fits one
// period is one cell of the whole extent. The cell is as small as the
// content allows, and its size is the one the export computes from count,
// offset and gap. Nothing when nothing is visible.
std::optional<AxisGrid> DetectAxis(const AxisProjection& projection);

// Both directions of the sheet: visible is alpha above 0 on an alpha sheet,
// a colour other than the key colour otherwise.
struct SheetProjection {
  AxisProjection columns;
  AxisProjection rows;
};
SheetProjection ProjectSheet(const BasePatternSheet& sheet);

struct DetectedGrid {
  CellCounts counts;
  CellSpacing spacing;
  std::int64_t cell_width = 0;
  std::int64_t cell_height = 0;
};

// The grid of a loaded sheet, or nothing when no pixel is visible. Throws
// the no-header failure while no sheet is loaded.
std::optional<DetectedGrid> DetectGrid(const BasePatternSheet& sheet);

// The options that give this grid to velmora-export, such as
// "--h 8 --v 4 --offset 1,1 --gap 2,2" (an offset or gap of 0, 0 left out).
std::string GridOptionsText(const DetectedGrid& grid);

}  // namespace velmora
