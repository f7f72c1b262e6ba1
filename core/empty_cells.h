#pragma once
// Cells that hold no visible pixel: every alpha sample 0 on an alpha sheet,
// every pixel exactly the key colour otherwise. A scenario line may name one
// on purpose (a pause), so the export still copies it; the window dims such
// cells and the check and "Done." name the lines that use one.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "core/line_reading.h"

namespace velmora {

// Looks at a cell only when asked, and remembers the answer: a sheet of many
// tiny cells costs only what is asked of it. The sheet must stay loaded and
// unchanged while the map is used.
class EmptyCellMap {
 public:
  EmptyCellMap(const BasePatternSheet& sheet, const CellBounds& bounds, bool alpha_path);

  // Whether the cell of `frame` lies inside the bounds and shows nothing.
  bool FrameIsEmpty(std::int32_t frame) const;
  bool CellIsEmpty(CellPlace place) const;

  // The frames of a scenario line whose cells are empty, each once, in the
  // order the line first names them.
  std::vector<std::int32_t> EmptyFramesOf(const LineReading& reading) const;

 private:
  bool Scan(CellOrigin origin) const;

  const BasePatternSheet& sheet_;
  CellBounds bounds_;
  bool alpha_path_;
  mutable std::unordered_map<std::int64_t, bool> known_;
};

// "frame 12 is an empty cell", "frames 3 and 12 are empty cells"; empty for
// no frames.
std::string EmptyCellNote(const std::vector<std::int32_t>& frames);

// The lines to show after "Done.", one per scenario line that uses an empty
// cell: "line 3 (walk): frame 12 is an empty cell, exported as a transparent
// frame". Lines that are not scenario lines are passed over.
std::vector<std::string> EmptyCellDoneLines(const std::vector<LineReading>& lines,
                                            const EmptyCellMap& cells);

// The lines "Done." adds for an export of these inputs (EmptyCellDoneLines
// of its lines, judged as the export judges them); none when the export
// would not end with "Done.".
std::vector<std::string> EmptyCellDoneDetails(const ExportInputs& inputs,
                                              const BasePatternSheet& sheet);

}  // namespace velmora
