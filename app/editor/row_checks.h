#pragma once
// Each displayed row of the scenario editor read as the export reads an
// editor line, kept with its text block: a keystroke changes one block, and
// only that block's rows are read again.
#include <QTextBlock>
#include <vector>

#include "core/line_reading.h"

namespace velmora {

struct RowCheck {
  // Tokens and integer text; the cells are judged against the counts of the
  // moment, when the row is shown.
  LineReading reading;
  bool continues = false;  // the row continues a line that the editor wraps
  bool wraps = false;      // the line goes on in the row below
};

// The rows of `block`, read again only when its text or its wrapping differ
// from when they were last read.
const std::vector<RowCheck>& RowChecksOf(const QTextBlock& block);

// How many blocks have had their rows read since the program started; lets
// the tests see that a keystroke reads one block and not the whole text.
long long BlocksReadSoFar();

}  // namespace velmora
