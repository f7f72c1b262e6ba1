#pragma once
// Copying one cell of the sheet into a slot of the dance sheet, by the alpha
// path or the key-colour path.
#include <cstdint>

#include "core/base_pattern_sheet.h"
#include "core/cell_grid.h"
#include "imaging/tpng_object.h"
#include "imaging/tpng_object_preview.h"

namespace velmora {

// Where a cell goes: its slot's top-left corner in the dance sheet.
struct SlotOrigin {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Copies colour and alpha unchanged from an alpha sheet (grey with alpha
// gives its grey byte to all three colour samples). The cell must lie inside.
void CopyCellByAlpha(const TPNGObject& sheet, const CellGrid& grid, CellOrigin cell,
                     TPNGObject& dance, SlotOrigin slot);

// Copies the colours of `colours` (the preview copy, or the sheet drawn with
// its exact colours); alpha 0 where the colour is exactly the key colour, 255
// elsewhere. The cell's columns must lie inside; a row outside throws
// std::out_of_range.
void CopyCellByKeyColour(const PreviewCopy& colours, Rgb key, const CellGrid& grid, CellOrigin cell,
                         TPNGObject& dance, SlotOrigin slot);

}  // namespace velmora
