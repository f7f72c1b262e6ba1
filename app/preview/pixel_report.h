#pragma once
// What the preview tells about the pixel under the pointer: its cell (frame
// index, grid column and row, the cell's pixel rectangle), its coordinates,
// its RGBA as the export takes it, and whether it is the key colour.
#include <QString>
#include <optional>

#include "core/cell_grid.h"

namespace velmora {

class BasePatternSheet;

// `grid` is the grid of the count edits, or nothing when they give none.
// The sheet must be loaded and (x, y) inside it.
QString PixelReport(const BasePatternSheet& sheet, const std::optional<CellGrid>& grid, int x,
                    int y);

}  // namespace velmora
