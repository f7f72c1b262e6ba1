#pragma once
// The dance export: cuts the sheet into cells, composes one row band of eight
// frames per editor line, and writes dance.txt and dance.png.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress.h"
#include "core/base_pattern_sheet.h"
#include "core/cell_grid.h"
#include "core/dance_atlas.h"
#include "core/export_outcome.h"

namespace velmora {

// How the export shows its own messages; it returns once the user has seen it.
using MessageSink = std::function<void(const std::string&)>;

struct ExportInputs {
  std::string folder;
  std::string count_h_text;
  std::string count_v_text;
  std::vector<std::string> editor_lines;
  // Also describe the dance sheet to game engines, written after dance.png.
  AtlasFormat atlas = AtlasFormat::kNone;
  int fps = kDefaultFps;          // the atlas's animation speed (kLeastFps to kMostFps)
  std::string atlas_prefix = {};  // before every name of a JSON atlas
  // Remove an atlas of an earlier export that this one does not write
  // (otherwise "Done." notes it).
  bool remove_other_atlases = false;
  // How the files reach the disk: the system's way unless a caller says.
  FileWriteOptions writing = {};
  // The margin before the first cell and the gap between cells.
  CellSpacing spacing{};
  // Palette and low-depth grey sheets without alpha: copy their decoded
  // colours rather than the preview copy's reduced ones.
  bool exact_colours = false;
};

// Shows exactly one of its messages through `show` and returns the outcome,
// with what to mend in its detail (the message alone goes to `show`); any
// other failure (no sheet, files, memory) is thrown as Failure and
// nothing more is written. "Done." comes only once every file is in place;
// its detail lines tell what the user may not expect. `progress`, if given,
// hears how far the export has come (lines composed, then rows of dance.png
// written), ending at 1 once "Done." is due.
ExportOutcome ExportDance(const ExportInputs& inputs, const BasePatternSheet& sheet,
                          const MessageSink& show, Progress* progress = nullptr);

}  // namespace velmora
