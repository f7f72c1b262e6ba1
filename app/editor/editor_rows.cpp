/*
 * Turns the layout lines of a text block into rows and cuts out the bytes of one row. Spans are
 * offsets into the block's text, so use them only with the text they were taken from.
 */
#include "app/editor/editor_rows.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include "app/editor/stand_in_bytes.h"
#include "core/scenario_lines.h"

namespace velmora {

std::vector<RowSpan> RowsOfBlock(const QTextBlock& block) {
  // Lays the block out at the editor's width if it is not.
  block.document()->documentLayout()->blockBoundingRect(block);
  const QTextLayout* layout = block.layout();
  // Without layout lines the whole text is one row; an empty text gives {0, 0}.
  if (layout == nullptr || layout->lineCount() == 0)
    return {RowSpan{0, static_cast<int>(block.text().size())}};
  std::vector<RowSpan> rows;
  rows.reserve(static_cast<std::size_t>(layout->lineCount()));
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    rows.push_back({line.textStart(), line.textLength()});
  }
  return rows;
}

int RowCountOfBlock(const QTextBlock& block) {
  const QTextLayout* layout = block.layout();
  if (layout != nullptr && layout->lineCount() > 0) return layout->lineCount();
  return static_cast<int>(RowsOfBlock(block).size());
}

std::string RowBytes(const QString& block_text, RowSpan row) {
  std::string bytes = BytesOfText(QStringView(block_text).mid(row.start, row.length));
  // The limit counts bytes, not characters, so the cut comes after the conversion.
  if (bytes.size() > kEditorLineLimit) bytes.resize(kEditorLineLimit);
  return bytes;
}

}  // namespace velmora
