#pragma once
// What an export would do, found without writing anything: how each editor
// line is read and how the export would end. velmora-export --check prints
// it; it takes the export's own steps, so the two never disagree.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
// while no sheet is loaded, out of memory for a dance sheet too large for PNG
// (and for readings of more lines than memory can hold).
DanceCheck CheckDance(const ExportInputs& inputs, const BasePatternSheet& sheet);

// Receives the reading of editor line `index` (from 0), with the bounds it
// was judged by when the counts cut the sheet into cells.
using LineCheckSink =
    std::function<void(std::size_t index, const LineReading& reading, const CellBounds* bounds)>;

// The same check over the editor lines of a scenario text (the inputs' own
// editor lines are not read), each reading handed to `each` as soon as it is
// made and then dropped: however long the scenario, the check holds one line.
// Returns how the export would end; throws as CheckDance.
ExportOutcome CheckScenarioText(const ExportInputs& inputs, std::string_view text,
                                const BasePatternSheet& sheet, const LineCheckSink& each);

}  // namespace velmora
