#pragma once
// The hint beside the count edits: the cell size the counts give, or why
// they give none, warnings for counts that look mistaken, and how dance.png
// will take the sheet's transparency.
#include <QString>

#include "core/cell_grid.h"
#include "imaging/colour_tables.h"

namespace velmora {

class BasePatternSheet;

struct CellHint {
  enum class Key { kNone, kKeyColour, kAlphaKept };

  QString text;
  bool warning = false;
  Key key = Key::kNone;
  Rgb key_colour;  // kKeyColour only
};

// Cells narrower or lower than this, with more cells than pixels in that
// direction, look like pixel sizes typed as counts.
inline constexpr int kSuspiciousCellSide = 8;

// A margin or gap other than 0 shows beside the cell size, so that the user
// always sees what the export will use, and a sheet whose colours the export
// reduces is named after it (unless exact colours are asked for).
CellHint HintForCounts(const BasePatternSheet& sheet, const QString& h_text, const QString& v_text,
                       const CellSpacing& spacing = {}, bool exact_colours = false);

// "#RRGGBB".
QString HexColour(Rgb colour);

// What the key part of the hint says when pointed at.
QString KeyExplanation(const CellHint& hint);

}  // namespace velmora
