#pragma once
// How the export reads one editor line: a scenario line (a name and eight
// frame indices whose cells it can copy), a line it skips (not nine tokens),
// or a script syntax error (a frame index that is not integer text, or one
// that names a cell outside the sheet). The export, the window's live check,
// the line player and velmora-export --check all read lines here, so what
// they say about a line is what the export does with it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/cell_grid.h"

namespace velmora {

// Where the cells of frame indices must lie for the export to copy them: the
// sheet, and on the key-colour path also the preview copy that path reads.
// Below the V grid rows further whole rows of cells can fit; the export
// copies those too.
struct CellBounds {
  CellGrid grid;
  std::int64_t down = 1;  // V as the counts give it, for the texts
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The bounds of a loaded sheet cut into `grid` by `counts`.
CellBounds BoundsOfSheet(const BasePatternSheet& sheet, const CellGrid& grid, CellCounts counts,
                         bool alpha_path);

// Whether the export copies the cell that `frame` names.
bool FrameInside(const CellBounds& bounds, std::int32_t frame);

struct LineReading {
  enum class Kind { kScenarioLine, kSkipped, kSyntaxError };
  enum class Fault { kNone, kNotInteger, kCellOutside };

  Kind kind = Kind::kSkipped;
  Fault fault = Fault::kNone;  // kSyntaxError only
  std::size_t token_count = 0;
  // The nine tokens of a line of nine, the name first; empty otherwise.
  std::vector<std::string> tokens;
  std::array<std::int32_t, 8> frames{};  // kScenarioLine, and kCellOutside
  int slot = -1;                         // kSyntaxError: the frame index at fault, 0 to 7

  const std::string& Name() const { return tokens.front(); }
  // kSyntaxError: the token at fault as the line writes it.
  const std::string& Token() const { return tokens.at(static_cast<std::size_t>(slot) + 1); }
};

// Tokens and integer text only: a line of nine tokens whose frame indices are
// all integer text reads as a scenario line whatever cells they name.
LineReading ReadEditorLine(std::string_view line);

// The first frame index (0 to 7) of a scenario line whose cell lies outside
// the bounds, or -1 when the export copies all eight.
int FirstSlotOutside(const LineReading& reading, const CellBounds& bounds);

// A scenario line with a cell outside the bounds becomes a syntax error at
// the first such frame index; any other reading is returned as it is.
LineReading JudgeCells(LineReading reading, const CellBounds& bounds);

// The line read as the export reads it: ReadEditorLine, then JudgeCells.
LineReading ReadEditorLine(std::string_view line, const CellBounds& bounds);

// The reading without cells, in the form the fuzz targets and older callers
// take: kNotScenarioLine for a skipped line, and for a syntax error the
// token (1 to 8) at fault.
struct ScenarioLine {
  enum class Kind { kNotScenarioLine, kSyntaxError, kScenarioLine };
  Kind kind = Kind::kNotScenarioLine;
  std::string name;                      // kScenarioLine only
  std::array<std::int32_t, 8> frames{};  // kScenarioLine only
  // kSyntaxError only: 1..8, the first token that is not integer text.
  int bad_token = 0;
};

ScenarioLine ParseScenarioLine(std::string_view line);

}  // namespace velmora
