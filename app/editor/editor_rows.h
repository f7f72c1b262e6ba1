#pragma once
// The displayed rows of the scenario editor's text blocks: a line of the
// text that the editor wraps is two or more rows, and each row is one editor
// line, read by itself.
#include <QString>
#include <QTextBlock>
#include <string>
#include <vector>

namespace velmora {

struct RowSpan {
  int start = 0;   // in the block's text
  int length = 0;  // wrapping adds nothing, so the rows cover the text
};

// The rows of `block` as the editor shows them, laid out first if they are
// not yet. A block always has at least one row.
std::vector<RowSpan> RowsOfBlock(const QTextBlock& block);

// How many rows `block` has: RowsOfBlock(block).size(), without building
// them for a block that is laid out already.
int RowCountOfBlock(const QTextBlock& block);

// A row's bytes as the export receives them (stand-ins as their own bytes),
// cut at the editor line limit.
std::string RowBytes(const QString& block_text, RowSpan row);

}  // namespace velmora
