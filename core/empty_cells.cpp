/*
 * Finds the cells that show nothing and words the notes about them. Questions about a frame become
 * questions about a place in the grid, which are answered from the cache or by scanning the cell's
 * pixels once. The notes are built on top: a line's frames are filtered to the empty ones, and
 * lines with none are left out. EmptyCellDoneDetails runs the export's check first and builds a
 * map only when that check ends in kDone with bounds.
 */
#include "core/empty_cells.h"

#include <algorithm>

#include "core/dance_check.h"
#include "core/sheet_pixel.h"

namespace velmora {

EmptyCellMap::EmptyCellMap(const BasePatternSheet& sheet, const CellBounds& bounds, bool alpha_path)
    : sheet_(sheet), bounds_(bounds), alpha_path_(alpha_path) {}

bool EmptyCellMap::FrameIsEmpty(std::int32_t frame) const {
  if (!FrameInside(bounds_, frame)) return false;
  const std::int64_t d = frame;
  // Frames count along the rows: with 10 cells across, frame 23 is column 3 of row 2.
  return CellIsEmpty({d % bounds_.grid.across, d / bounds_.grid.across});
}

bool EmptyCellMap::CellIsEmpty(CellPlace place) const {
  const CellGrid& grid = bounds_.grid;
  const CellOrigin origin = OriginOfCell(grid, place);
  // This test must come before the scan, which does no range checks of its own. A place outside is
  // answered false, so it is not reported as empty, and it never enters the cache.
  if (place.column < 0 || place.row < 0 || place.column >= grid.across ||
      !CellInside(grid, origin, bounds_.width, bounds_.height)) {
    return false;
  }
  const std::int64_t key = FrameOfCell(grid, place);
  const auto found = known_.find(key);
  if (found != known_.end()) return found->second;
  const bool empty = Scan(origin);
  // The cache is mutable, so this const method writes to it; threads sharing one map need a lock
  // of their own.
  known_.emplace(key, empty);
  return empty;
}

bool EmptyCellMap::Scan(CellOrigin origin) const {
  const CellGrid& grid = bounds_.grid;
  const auto x = static_cast<std::size_t>(origin.x);
  const auto w = static_cast<std::size_t>(grid.cell_width);
  const Rgb key = alpha_path_ ? Rgb{} : sheet_.KeyColour();
  for (std::int64_t k = 0; k < grid.cell_height; ++k) {
    const auto y = static_cast<std::int32_t>(origin.y + k);
    if (alpha_path_) {
      const std::uint8_t* alpha = sheet_.Image().AlphaRow(y) + x;
      // One visible sample settles the answer, so only an empty cell is read to its end.
      if (std::any_of(alpha, alpha + w, [](std::uint8_t a) { return a != 0; })) return false;
      continue;
    }
    const std::uint8_t* bgr = sheet_.PreviewRow(y) + 3 * x;
    for (std::size_t j = 0; j < w; ++j) {
      if (!IsKeyColour(bgr + 3 * j, key)) return false;
    }
  }
  return true;
}

std::vector<std::int32_t> EmptyCellMap::EmptyFramesOf(const LineReading& reading) const {
  std::vector<std::int32_t> frames;
  if (reading.kind != LineReading::Kind::kScenarioLine) return frames;
  for (const std::int32_t frame : reading.frames) {
    // Only empty frames are in the list, so a repeated frame with content passes this test and is
    // answered from the cache. Frames 5, 12, 5, 7 with 5 and 7 empty give 5, 7.
    if (std::find(frames.begin(), frames.end(), frame) != frames.end()) continue;
    if (FrameIsEmpty(frame)) frames.push_back(frame);
  }
  return frames;
}

std::string EmptyCellNote(const std::vector<std::int32_t>& frames) {
  if (frames.empty()) return {};
  if (frames.size() == 1) return "frame " + std::to_string(frames[0]) + " is an empty cell";
  std::string list;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) list += i + 1 == frames.size() ? " and " : ", ";
    list += std::to_string(frames[i]);
  }
  return "frames " + list + " are empty cells";
}

std::vector<std::string> EmptyCellDoneLines(const std::vector<LineReading>& lines,
                                            const EmptyCellMap& cells) {
  std::vector<std::string> done_lines;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::vector<std::int32_t> frames = cells.EmptyFramesOf(lines[l]);
    if (frames.empty()) continue;
    // The number counts all lines, including those passed over, so it matches the line's place in
    // the editor.
    done_lines.push_back("line " + std::to_string(l + 1) + " (" + lines[l].Name() +
                         "): " + EmptyCellNote(frames) +
                         (frames.size() == 1 ? ", exported as a transparent frame"
                                             : ", exported as transparent frames"));
  }
  return done_lines;
}

std::vector<std::string> EmptyCellDoneDetails(const ExportInputs& inputs,
                                              const BasePatternSheet& sheet) {
  const DanceCheck check = CheckDance(inputs, sheet);
  if (check.outcome.kind != ExportOutcome::Kind::kDone || !check.bounds) return {};
  const EmptyCellMap cells(sheet, *check.bounds, sheet.IsAlphaSheet());
  return EmptyCellDoneLines(check.lines, cells);
}

}  // namespace velmora
