/*
 * Turns one row's reading into what is shown of it, a mark and a tooltip text. CheckGridOf comes
 * first and makes the sheet and the two count texts into a grid; JudgedReading applies the bounds
 * of that grid to a row, and its result goes to MarkOf or ReadingText together with the same grid.
 * A grid without bounds stops nothing: the reading passes through unjudged, and mark and text say
 * that its cells are unchecked.
 */
#include "app/editor/row_verdict.h"

#include <QStringList>

#include "app/editor/stand_in_bytes.h"
#include "core/cell_grid.h"
#include "core/mend_text.h"

namespace velmora {
namespace {

QString Shown(const std::string& bytes) { return ReadableText(bytes); }

}  // namespace

// The grid comes back in one of two states: with both bounds and empty_cells, or with neither and
// the reason in unchecked_why.
CheckGrid CheckGridOf(const BasePatternSheet& sheet, const QString& h_text, const QString& v_text,
                      const CellSpacing& spacing) {
  CheckGrid grid;
  if (!sheet.HasPreview()) {
    grid.unchecked_why = QStringLiteral("no sheet is open");
    return grid;
  }
  const std::string h = h_text.toStdString();
  const std::string v = v_text.toStdString();
  const std::optional<CellCounts> counts = ReadCellCounts(h, v);
  // Unreadable counts and counts that cannot cut this sheet both end as an empty `cells`, so the
  // one test below covers both and makes `*counts` good to read after it.
  const std::optional<CellGrid> cells =
      counts ? CutIntoCells(*counts, sheet.Width(), sheet.Height(), spacing) : std::nullopt;
  if (!cells) {
    grid.unchecked_why = QStringLiteral("the counts are a wrong parameter, ") +
                         Shown(WrongParameterDetail(h, v, sheet.Width(), sheet.Height(), spacing));
    return grid;
  }
  grid.bounds = BoundsOfSheet(sheet, *cells, *counts, sheet.IsAlphaSheet());
  grid.empty_cells = std::make_shared<EmptyCellMap>(sheet, *grid.bounds, sheet.IsAlphaSheet());
  return grid;
}

LineReading JudgedReading(const RowCheck& row, const CheckGrid& grid) {
  if (!grid.bounds) return row.reading;
  return JudgeCells(row.reading, *grid.bounds);
}

RowMark MarkOf(const LineReading& judged, const CheckGrid& grid) {
  switch (judged.kind) {
    case LineReading::Kind::kSkipped:
      // A blank row is read as skipped too; only its token count of 0 tells it from a line with
      // the wrong number of tokens.
      return judged.token_count == 0 ? RowMark::kEmpty : RowMark::kSkipped;
    case LineReading::Kind::kSyntaxError:
      return RowMark::kError;
    case LineReading::Kind::kScenarioLine:
      break;
  }
  return grid.bounds ? RowMark::kScenarioLine : RowMark::kUnchecked;
}

QString ReadingText(const LineReading& judged, const CheckGrid& grid) {
  const CellBounds* bounds = grid.bounds ? &*grid.bounds : nullptr;
  switch (judged.kind) {
    case LineReading::Kind::kSkipped:
      return Shown(SkippedReason(judged));
    case LineReading::Kind::kSyntaxError:
      return QStringLiteral("Script syntax error: ") + Shown(SyntaxErrorReason(judged, bounds));
    case LineReading::Kind::kScenarioLine:
      break;
  }
  QStringList frames;
  for (const std::int32_t frame : judged.frames) frames << QString::number(frame);
  // Both values go in with one call, so a "%2" inside the name is shown as it is and not taken for
  // the place of the frames.
  QString text = QStringLiteral("\"%1\", frames %2").arg(Shown(judged.Name()), frames.join(' '));
  if (grid.empty_cells) {
    const std::string note = EmptyCellNote(grid.empty_cells->EmptyFramesOf(judged));
    if (!note.empty()) text += QStringLiteral(" (") + Shown(note) + QLatin1Char(')');
  }
  if (!grid.bounds) text += QStringLiteral(" (cells not checked: %1)").arg(grid.unchecked_why);
  return text;
}

QString RowTip(const RowCheck& row, const CheckGrid& grid, int line_index) {
  QString tip =
      QStringLiteral("line %1: ").arg(line_index + 1) + ReadingText(JudgedReading(row, grid), grid);
  // A row with both flags set gets only this first note.
  if (row.continues) {
    tip += QStringLiteral("\nthis row is read as a line of its own because the line above wraps");
  } else if (row.wraps) {
    tip += QStringLiteral(
        "\nthis line wraps: only this row is read here, and each row below it "
        "is read as a line of its own");
  }
  return tip;
}

}  // namespace velmora
