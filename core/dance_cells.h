#pragma once
// Cutting the sheet into cells and copying one cell into a slot of the dance
// sheet, by the alpha path or the key-colour path.
#include <cstdint>

#include "core/base_pattern_sheet.h"
#include "imaging/tpng_object.h"

namespace velmora {

// The cell grid: cell width and height, and the number of cells across.
struct CellGrid {
  std::int64_t cell_width = 0;
  std::int64_t cell_height = 0;
  std::int64_t across = 1;  // H, at least 1
};

// A cell's top-left corner in sheet pixels; may lie outside the sheet.
struct CellOrigin {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Frame index d names grid column d mod H and grid row d div H, both
// truncating toward zero, so a negative index gives a negative column or row.
CellOrigin CellOfFrame(const CellGrid& grid, std::int32_t frame);

// Whether the cell at `origin` lies wholly inside a picture of that size.
bool CellInside(const CellGrid& grid, CellOrigin origin, std::int64_t width, std::int64_t height);

// Where a cell goes: its slot's top-left corner in the dance sheet.
struct SlotOrigin {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Copies colour and alpha unchanged from an alpha sheet (grey with alpha
// gives its grey byte to all three colour samples). The cell must lie inside.
void CopyCellByAlpha(const TPNGObject& sheet, const CellGrid& grid, CellOrigin cell,
                     TPNGObject& dance, SlotOrigin slot);

// Copies the preview copy's colours; alpha 0 where the colour is exactly the
// key colour, 255 elsewhere. The cell must lie inside the preview copy.
void CopyCellByKeyColour(const BasePatternSheet& sheet, Rgb key, const CellGrid& grid,
                         CellOrigin cell, TPNGObject& dance, SlotOrigin slot);

}  // namespace velmora
