#pragma once
// The line a player shows: the editor line under the caret, read as the
// export reads it against the counts of the moment.
#include <QString>

#include "app/editor/row_verdict.h"
#include "core/base_pattern_sheet.h"
#include "core/line_reading.h"

namespace velmora {

class ScenarioEditor;

struct PlayerLine {
  int line_index = -1;  // the editor line, from 0; -1 when the caret is on none
  LineReading reading;  // cells judged when the grid has bounds
  CheckGrid grid;
  const BasePatternSheet* sheet = nullptr;

  bool Playable() const {
    return sheet != nullptr && grid.bounds && reading.kind == LineReading::Kind::kScenarioLine;
  }
};

// The editor line under the caret, judged by the editor's check grid.
PlayerLine LineAtCaret(const ScenarioEditor& editor, const BasePatternSheet& sheet);

// What the player says instead of playing a line it cannot play; empty for
// one it plays.
QString WhyNotPlayed(const PlayerLine& line);

// The player's title: the line's name, or its number when it has none.
QString PlayerTitle(const PlayerLine& line);

}  // namespace velmora
