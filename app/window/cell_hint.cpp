/*
 * Builds the hint for the current sheet, counts and spacing, and the texts that explain its key
 * part. CountsHint first settles how transparency is taken, then tries to cut the sheet into cells
 * and words the outcome: no grid, suspiciously small cells, or the cell size with its leftovers.
 * HintForCounts adds the note on reduced colours to whatever came out, provided there is a sheet.
 */
#include "app/window/cell_hint.h"

#include <QStringList>
#include <optional>

#include "core/base_pattern_sheet.h"
#include "core/cell_grid.h"
#include "core/exact_colours.h"
#include "core/mend_text.h"

namespace velmora {
namespace {

// Both conditions must hold: 32 typed for a side of 128 px gives cells of 4 px, and 32 > 4, so it
// looks like a pixel size. Four cells of 4 px do not, since 4 is not above 4.
bool LooksLikePixelSize(std::int64_t cell_side, std::int64_t count) {
  return cell_side < kSuspiciousCellSide && count > cell_side;
}

// "3 px on the right and 1 px at the bottom belong to no cell".
QString LeftoverText(const SheetCells& cover) {
  QString where;
  if (cover.right_band > 0) where = QStringLiteral("%1 px on the right").arg(cover.right_band);
  if (cover.bottom_band > 0) {
    if (!where.isEmpty()) where += QStringLiteral(" and ");
    where += QStringLiteral("%1 px at the bottom").arg(cover.bottom_band);
  }
  // True only for a single band of 1 px; 1 px on the right and 1 px at the bottom add up to 2 and
  // take the plural.
  const bool one_pixel = cover.right_band + cover.bottom_band == 1;
  return where +
         (one_pixel ? QStringLiteral(" belongs to no cell") : QStringLiteral(" belong to no cell"));
}

// "offset 2, 2, gap 3, 3": the spacing values other than 0, or nothing.
QString SpacingText(const CellSpacing& s) {
  QStringList parts;
  // One value other than 0 brings in the pair, so 0 and 2 read "offset 0, 2".
  if (s.offset_x != 0 || s.offset_y != 0) {
    parts << QStringLiteral("offset %1, %2").arg(s.offset_x).arg(s.offset_y);
  }
  if (s.gap_x != 0 || s.gap_y != 0) parts << QStringLiteral("gap %1, %2").arg(s.gap_x).arg(s.gap_y);
  return parts.join(QStringLiteral(", "));
}

// The counts' own hint, before what else the export will use.
CellHint CountsHint(const BasePatternSheet& sheet, const QString& h_text, const QString& v_text,
                    const CellSpacing& spacing) {
  CellHint hint;
  // Returns with the key still kNone, so no key part goes with "no sheet".
  if (!sheet.HasPreview()) {
    hint.text = QStringLiteral("no sheet");
    return hint;
  }
  // Set before the counts are read: the key depends on the sheet alone and stays in the hint when
  // the counts are unusable.
  if (sheet.IsAlphaSheet()) {
    hint.key = CellHint::Key::kAlphaKept;
  } else {
    hint.key = CellHint::Key::kKeyColour;
    hint.key_colour = sheet.KeyColour();
  }
  const std::optional<CellCounts> counts =
      ReadCellCounts(h_text.toStdString(), v_text.toStdString());
  // Empty both when the texts are no counts and when the counts do not fit the sheet with this
  // spacing; the next step tells these apart.
  const std::optional<CellGrid> grid =
      counts ? CutIntoCells(*counts, sheet.Width(), sheet.Height(), spacing) : std::nullopt;
  if (!grid) {
    // Cutting again without spacing finds the culprit: if the counts fit the bare sheet, the
    // offset or gap is what spoils them, and the text must say so instead of giving the range for
    // H and V.
    if (counts && CutIntoCells(*counts, sheet.Width(), sheet.Height())) {
      hint.text = QString::fromStdString(WrongParameterDetail(
          h_text.toStdString(), v_text.toStdString(), sheet.Width(), sheet.Height(), spacing));
      hint.warning = true;
      return hint;
    }
    hint.text = QStringLiteral("H and V count cells: whole numbers from 1 to %1 and %2")
                    .arg(sheet.Width())
                    .arg(sheet.Height());
    return hint;
  }
  QString size = QStringLiteral("%1 × %2 px").arg(grid->cell_width).arg(grid->cell_height);
  // Beside the size, so that the line never cuts it off.
  if (!spacing.IsZero()) size += QStringLiteral(" (") + SpacingText(spacing) + QLatin1Char(')');
  // One suspicious direction is enough. This comes before the leftover check, so a hint about
  // mistaken counts says nothing of bands that belong to no cell.
  if (LooksLikePixelSize(grid->cell_width, counts->across) ||
      LooksLikePixelSize(grid->cell_height, counts->down)) {
    hint.text = QStringLiteral("cells of %1: H and V count cells, not pixels").arg(size);
    hint.warning = true;
    return hint;
  }
  // The counts give a grid here, yet it may not reach the right or bottom edge; the bands are what
  // remains there.
  const SheetCells cover = CoverSheet(*grid, sheet.Width(), sheet.Height());
  hint.text = QStringLiteral("cells ") + size;
  if (cover.right_band > 0 || cover.bottom_band > 0) {
    hint.text += QStringLiteral(": ") + LeftoverText(cover);
    hint.warning = true;
  }
  return hint;
}

}  // namespace

CellHint HintForCounts(const BasePatternSheet& sheet, const QString& h_text, const QString& v_text,
                       const CellSpacing& spacing, bool exact_colours) {
  CellHint hint = CountsHint(sheet, h_text, v_text, spacing);
  if (!sheet.HasPreview()) return hint;
  QStringList more;
  // The note is added even to a hint that reports bad counts, and it leaves `warning` as it was.
  if (!exact_colours) {
    if (const std::optional<std::string> note = ReducedColoursNote(sheet)) {
      more << QString::fromStdString(*note);
    }
  }
  if (!more.isEmpty()) hint.text += QStringLiteral("; ") + more.join(QStringLiteral("; "));
  return hint;
}

// Each channel is padded to two digits, so 10, 0, 255 gives "#0A00FF" and the length is the same
// for every colour.
QString HexColour(Rgb colour) {
  return QStringLiteral("#%1%2%3")
      .arg(int{colour.r}, 2, 16, QLatin1Char('0'))
      .arg(int{colour.g}, 2, 16, QLatin1Char('0'))
      .arg(int{colour.b}, 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Gives an empty string for kNone, which HintLine::ToolTipAt would treat as no tooltip.
QString KeyExplanation(const CellHint& hint) {
  switch (hint.key) {
    case CellHint::Key::kKeyColour:
      return QStringLiteral(
                 "The key colour, taken from the sheet's top-left pixel: pixels of exactly "
                 "this colour (%1) become transparent in dance.png")
          .arg(HexColour(hint.key_colour));
    case CellHint::Key::kAlphaKept:
      return QStringLiteral("The sheet has an alpha channel: dance.png keeps each pixel's alpha");
    case CellHint::Key::kNone:
      break;
  }
  return QString();
}

}  // namespace velmora
