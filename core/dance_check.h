#pragma once
// What an export would do, found without writing anything: how each editor
// line is read and how the export would end. velmora-export --check prints
// it; it takes the export's own steps, so the two never disagree.
#include <optional>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "core/line_reading.h"

namespace velmora {

struct DanceCheck {
  // How ExportDance would end; kDone when it would go on to write the files.
  ExportOutcome outcome;
  // When the counts cut the sheet into cells: the bounds the lines were
  // judged by. Without them the lines are read for tokens and integers only.
  std::optional<CellBounds> bounds;
  // Every editor line, read as the export reads it (none when the scenario
  // is empty).
  std::vector<LineReading> lines;
};

// Throws what ExportDance throws before it writes: the no-header failure
// while no sheet is loaded, out of memory for a dance sheet too large for PNG.
DanceCheck CheckDance(const ExportInputs& inputs, const BasePatternSheet& sheet);

}  // namespace velmora
