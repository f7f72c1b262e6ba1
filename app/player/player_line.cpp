/*
 * Takes a snapshot of the line under the caret and words the player's texts from it. LineAtCaret
 * may return before there is a reading, so the two text functions test line_index before they rely
 * on one.
 */
#include "app/player/player_line.h"

#include "app/editor/check_gutter.h"
#include "app/editor/row_checks.h"
#include "app/editor/scenario_editor.h"
#include "app/editor/stand_in_bytes.h"
#include "core/mend_text.h"

namespace velmora {

PlayerLine LineAtCaret(const ScenarioEditor& editor, const BasePatternSheet& sheet) {
  PlayerLine line;
  // Kept by address: the sheet must outlive this line and every copy of it.
  line.sheet = &sheet;
  line.grid = editor.Gutter()->Grid();
  const ScenarioEditor::Row row = editor.CaretRow();
  if (!ScenarioEditor::IsEditorLine(row)) return line;
  line.line_index = editor.EditorLineIndex(row);
  line.reading =
      JudgedReading(RowChecksOf(row.block).at(static_cast<std::size_t>(row.row)), line.grid);
  return line;
}

QString WhyNotPlayed(const PlayerLine& line) {
  if (line.line_index < 0) return QStringLiteral("Put the caret on a scenario line to play it.");
  const QString number = QString::number(line.line_index + 1);
  // A syntax error can be reported even without bounds, so the reason is then given a null
  // pointer.
  const CellBounds* bounds = line.grid.bounds ? &*line.grid.bounds : nullptr;
  switch (line.reading.kind) {
    case LineReading::Kind::kSkipped:
      return QStringLiteral("Line %1 is not played: %2.")
          .arg(number, ReadableText(SkippedReason(line.reading)));
    case LineReading::Kind::kSyntaxError:
      return QStringLiteral("Line %1 is a script syntax error: %2.")
          .arg(number, ReadableText(SyntaxErrorReason(line.reading, bounds)));
    case LineReading::Kind::kScenarioLine:
      break;
  }
  // Reached only by a well-formed line, so a fault in the line itself is reported ahead of missing
  // bounds.
  if (!line.grid.bounds) {
    return QStringLiteral("Line %1 cannot be played yet: %2.").arg(number, line.grid.unchecked_why);
  }
  return QString();
}

QString PlayerTitle(const PlayerLine& line) {
  if (line.line_index >= 0 && line.reading.kind == LineReading::Kind::kScenarioLine) {
    const QString name = ReadableText(line.reading.Name());
    // An empty name appears as a pair of quotes, so that the title does not begin with a bare
    // dash.
    return QStringLiteral("%1 — Play Line").arg(name.isEmpty() ? QStringLiteral("\"\"") : name);
  }
  if (line.line_index >= 0) return QStringLiteral("Line %1 — Play Line").arg(line.line_index + 1);
  return QStringLiteral("Play Line");
}

}  // namespace velmora
