/*
 * Reads an editor line in two stages: first the tokens and the integer text of the frame indices,
 * then whether the cells they name lie inside the bounds. The first stage needs no sheet, and
 * ParseScenarioLine builds on it alone, so it reports no cell outside. The second stage takes the
 * finished reading and may turn a scenario line into a syntax error.
 */
#include "core/line_reading.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/scenario_lines.h"

namespace velmora {

namespace {

// One name and eight frame indices. The loop below reads tokens[i + 1] for each entry of frames,
// so this must stay one more than the size of that array.
constexpr std::size_t kScenarioTokens = 9;

}  // namespace

CellBounds BoundsOfSheet(const BasePatternSheet& sheet, const CellGrid& grid, CellCounts counts,
                         bool alpha_path) {
  CellBounds bounds;
  bounds.grid = grid;
  bounds.down = counts.down;
  bounds.width = sheet.Width();
  bounds.height = sheet.Height();
  // The key-colour path reads the preview copy, which may differ in size from
  // the sheet after a load that failed part of the way; a cell must fit both.
  if (!alpha_path) {
    // With no preview copy both sides become 0, so the bounds hold no pixel.
    const PreviewCopy* preview = sheet.Preview();
    bounds.width = std::min<std::int64_t>(bounds.width, preview ? preview->Width() : 0);
    bounds.height = std::min<std::int64_t>(bounds.height, preview ? preview->Height() : 0);
  }
  return bounds;
}

bool FrameInside(const CellBounds& bounds, std::int32_t frame) {
  return CellInside(bounds.grid, CellOfFrame(bounds.grid, frame), bounds.width, bounds.height);
}

LineReading ReadEditorLine(std::string_view line) {
  LineReading reading;
  std::vector<std::string> tokens = SplitTokens(line);
  reading.token_count = tokens.size();
  // The reading keeps kSkipped and an empty token list here, so only token_count tells what the
  // line held, and Name() must not be called on it.
  if (tokens.size() != kScenarioTokens) return reading;
  reading.tokens = std::move(tokens);
  for (std::size_t i = 0; i < reading.frames.size(); ++i) {
    // Token 0 is the name. Reading stops at the first bad index: in "a 1 2 x 4 5 6 7 8" slot
    // becomes 2, and the frames from there on stay 0.
    const std::optional<std::int32_t> frame = ParseIntegerText(reading.tokens[i + 1]);
    if (!frame) {
      reading.kind = LineReading::Kind::kSyntaxError;
      reading.fault = LineReading::Fault::kNotInteger;
      reading.slot = static_cast<int>(i);
      return reading;
    }
    reading.frames[i] = *frame;
  }
  reading.kind = LineReading::Kind::kScenarioLine;
  return reading;
}

int FirstSlotOutside(const LineReading& reading, const CellBounds& bounds) {
  if (reading.kind != LineReading::Kind::kScenarioLine) return -1;
  for (std::size_t i = 0; i < reading.frames.size(); ++i) {
    if (!FrameInside(bounds, reading.frames[i])) return static_cast<int>(i);
  }
  return -1;
}

LineReading JudgeCells(LineReading reading, const CellBounds& bounds) {
  // Gives -1 for a line that is skipped or already a syntax error, so an earlier fault keeps its
  // slot.
  const int slot = FirstSlotOutside(reading, bounds);
  if (slot >= 0) {
    reading.kind = LineReading::Kind::kSyntaxError;
    reading.fault = LineReading::Fault::kCellOutside;
    reading.slot = slot;
  }
  return reading;
}

LineReading ReadEditorLine(std::string_view line, const CellBounds& bounds) {
  return JudgeCells(ReadEditorLine(line), bounds);
}

ScenarioLine ParseScenarioLine(std::string_view line) {
  const LineReading reading = ReadEditorLine(line);
  ScenarioLine result;
  switch (reading.kind) {
    case LineReading::Kind::kSkipped:
      break;
    case LineReading::Kind::kSyntaxError:
      result.kind = ScenarioLine::Kind::kSyntaxError;
      // Slots count from 0 and tokens from the name, so slot 2 is token 3.
      result.bad_token = reading.slot + 1;
      break;
    case LineReading::Kind::kScenarioLine:
      result.kind = ScenarioLine::Kind::kScenarioLine;
      result.name = reading.Name();
      result.frames = reading.frames;
      break;
  }
  return result;
}

}  // namespace velmora
