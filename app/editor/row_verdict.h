#pragma once
// What the check gutter says of one row: its mark, and in words the name it
// exports under or why it does not.
#include <QString>
#include <memory>
#include <optional>

#include "app/editor/row_checks.h"
#include "core/base_pattern_sheet.h"
#include "core/empty_cells.h"
#include "core/line_reading.h"

namespace velmora {

// What the count edits give the check: the bounds the export would judge
// cells by, or why there are none yet.
struct CheckGrid {
  std::optional<CellBounds> bounds;
  QString unchecked_why;  // without bounds: e.g. "no sheet is open"
  // With bounds: which cells show nothing, shared by the copies of the grid.
  std::shared_ptr<const EmptyCellMap> empty_cells{};
};

// The grid the export would judge cells by, for the sheet, count texts and
// the margin and gap.
CheckGrid CheckGridOf(const BasePatternSheet& sheet, const QString& h_text, const QString& v_text,
                      const CellSpacing& spacing = {});

enum class RowMark {
  kEmpty,         // no tokens
  kSkipped,       // tokens, but not nine
  kScenarioLine,  // exported as an animation
  kUnchecked,     // a scenario line whose cells cannot be judged yet
  kError,         // a script syntax error
};

// The row read as the export reads it, cells judged when there is a grid.
LineReading JudgedReading(const RowCheck& row, const CheckGrid& grid);

RowMark MarkOf(const LineReading& judged, const CheckGrid& grid);

// The tooltip of a row, starting with its editor line number (from 1):
// "line 3: walk, frames 0 1 2 3 4 5 6 7", the reason of an error or a
// skipped line, and for a continued row why it is read by itself.
QString RowTip(const RowCheck& row, const CheckGrid& grid, int line_index);

// What a judged reading says, without the line number and wrap notes; a
// scenario line that uses an empty cell says so: "(frame 12 is an empty cell)".
QString ReadingText(const LineReading& judged, const CheckGrid& grid);

}  // namespace velmora
