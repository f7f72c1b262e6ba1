#pragma once
// Composes the frames of dance.png: the cell a frame index names, copied by
// the alpha path (colour and alpha as the sheet holds them) or the key-colour
// path (the preview copy's colours, the key colour transparent). The export
// fills its slots with it, and the window's line player its frames, so what
// the player shows is what dance.png holds.
#include <cstdint>
#include <optional>

#include "core/base_pattern_sheet.h"
#include "core/cell_grid.h"
#include "core/dance_cells.h"
#include "imaging/colour_tables.h"
#include "imaging/tpng_object.h"

namespace velmora {

class FrameComposer {
 public:
  // The sheet must stay loaded, and unchanged, while the composer is used.
  // The key-colour path reads `colours` when given (the sheet drawn with its
  // exact colours, which must outlive the composer), the preview copy
  // otherwise.
  FrameComposer(const BasePatternSheet& sheet, const CellGrid& grid, bool alpha_path,
                const PreviewCopy* colours = nullptr);

  // Copies the cell of `frame` into `into` (RGBA, 8 bits) at `slot`. The cell
  // must lie inside the sheet (FrameInside); the key colour is read from the
  // top-left pixel of what the key-colour path reads when it first composes.
  void Compose(std::int32_t frame, TPNGObject& into, SlotOrigin slot);

  const CellGrid& Grid() const { return grid_; }
  bool AlphaPath() const { return alpha_path_; }

 private:
  const BasePatternSheet& sheet_;
  CellGrid grid_;
  bool alpha_path_;
  const PreviewCopy* colours_;
  std::optional<Rgb> key_;
};

}  // namespace velmora
