#include "app/editor/scenario_editor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolTip>

#include "app/editor/check_gutter.h"
#include "app/editor/editor_rows.h"
#include "app/editor/stand_in_bytes.h"
#include "app/editor/stand_in_marks.h"

namespace velmora {

ScenarioEditor::ScenarioEditor(QWidget* parent)
    : QPlainTextEdit(parent),
      gutter_(new CheckGutter(this)),
      stand_ins_(new StandInMarks(document())) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The bar is always there, so the wrap width never changes as the text grows.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control and never enters a tab character.
  setTabChangesFocus(true);
  // The gutter takes its width from the text, so the rows wrap short of it.
  setViewportMargins(kGutterWidth, 0, 0, 0);
  // changeEvent hears only of later font changes, so the box width for the starting font is set
  // here.
  stand_ins_->SetFont(font());
  // A nonzero dy means the text was scrolled: the gutter's picture moves along and only the strip
  // laid bare is painted. Otherwise the changed band is repainted over the gutter's full width.
  connect(this, &QPlainTextEdit::updateRequest, gutter_, [this](const QRect& rect, int dy) {
    if (dy != 0) {
      gutter_->scroll(0, dy);
    } else {
      gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
  });
}

std::vector<std::string> ScenarioEditor::EditorLines() const {
  std::vector<std::string> lines;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    for (const RowSpan& row : RowsOfBlock(block)) lines.push_back(RowBytes(text, row));
  }
  // A text ending in a line break has an empty last block, which is no line: "a" and a break give
  // one entry. Only one entry goes, so a blank line before it stays.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string ScenarioEditor::ScenarioText() const {
  // Block by block: toPlainText() would turn no-break spaces into spaces.
  std::string text;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    // The break goes between blocks, not after the last. The blocks "a" and "" thus give "a" CR
    // LF, and a final line break survives opening and saving.
    if (block != document()->begin()) text += "\r\n";
    text += BytesOfText(block.text());
  }
  return text;
}

void ScenarioEditor::SetScenarioText(const std::string& text) {
  QString plain = TextOfBytes(text);
  // The document needs one break character per line; ScenarioText puts the CR back.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(plain);
}

void ScenarioEditor::InsertToken(const QString& token) {
  QTextCursor cursor = textCursor();
  // The insertion replaces the selection, so the character that will stand before the token is the
  // one before the selection's start, wherever the caret itself is.
  const int at = cursor.selectionStart();
  // Blanks are the codes 1 to 32; a line's start reads as a paragraph break.
  const QChar before = at > 0 ? document()->characterAt(at - 1) : QChar(QChar::ParagraphSeparator);
  const bool separated =
      before == QChar::ParagraphSeparator || (before.unicode() >= 1 && before.unicode() <= 32);
  cursor.insertText(separated ? token : QLatin1Char(' ') + token);
  setTextCursor(cursor);
  ensureCursorVisible();
}

std::vector<ScenarioEditor::ShownRow> ScenarioEditor::ShownRows() const {
  std::vector<ShownRow> shown;
  const int view_height = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    // Blocks come from top to bottom, so the first one below the view ends the search.
    if (box.top() > view_height) break;
    if (!block.isVisible()) continue;
    const std::vector<RowSpan> rows = RowsOfBlock(block);
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const Row row{block, i};
      if (!IsEditorLine(row)) continue;
      QRectF line_box(box.left(), box.top(), box.width(), box.height());
      // A row that has no laid-out line of its own falls back to the box of its whole block.
      if (layout != nullptr && i < layout->lineCount()) {
        const QTextLine line = layout->lineAt(i);
        line_box = QRectF(box.left(), box.top() + line.y(), box.width(), line.height());
      }
      shown.push_back({row, qRound(line_box.top()), qRound(line_box.bottom())});
    }
  }
  return shown;
}

ScenarioEditor::Row ScenarioEditor::CaretRow() const {
  const QTextCursor cursor = textCursor();
  const QTextBlock block = cursor.block();
  const int at = cursor.positionInBlock();
  const std::vector<RowSpan> rows = RowsOfBlock(block);
  // A caret exactly at a row's start belongs to that row: with starts 0, 10 and 20, position 9 is
  // row 0 and position 10 is row 1. The last row takes everything behind it.
  int row = 0;
  while (row + 1 < static_cast<int>(rows.size()) && at >= rows[row + 1].start) ++row;
  return {block, row};
}

// length() counts the block's separator, so an empty block has length 1. An empty block with
// another after it is a blank line and does count.
bool ScenarioEditor::IsEditorLine(const Row& row) {
  // The empty row after the last line break, or of an empty text, is none.
  return !(row.row == 0 && !row.block.next().isValid() && row.block.length() <= 1);
}

// The rows of all earlier blocks plus the row's own number: with blocks of 3 and 1 rows before it,
// row 1 of the third block has index 1 + 3 + 1 = 5.
int ScenarioEditor::EditorLineIndex(const Row& row) const {
  int index = row.row;
  for (QTextBlock block = document()->begin(); block.isValid() && block != row.block;
       block = block.next()) {
    index += RowCountOfBlock(block);
  }
  return index;
}

// Undoes EditorLineIndex by taking off each block's rows: 5 becomes 2, then 1, which is row 1 of
// the third block. An index beyond the last row leaves the caret where it is; a negative one is
// not allowed, as it would reach GoToRow as a row number.
void ScenarioEditor::GoToEditorLine(int index) {
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const int rows = RowCountOfBlock(block);
    if (index < rows) {
      GoToRow({block, index});
      return;
    }
    index -= rows;
  }
}

void ScenarioEditor::GoToRow(const Row& row) {
  const std::vector<RowSpan> rows = RowsOfBlock(row.block);
  const int start = rows.at(static_cast<std::size_t>(row.row)).start;
  QTextCursor cursor(row.block);
  cursor.setPosition(row.block.position() + start);
  setTextCursor(cursor);
  ensureCursorVisible();
}

std::string ScenarioEditor::RowText(const Row& row) const {
  const std::vector<RowSpan> rows = RowsOfBlock(row.block);
  return RowBytes(row.block.text(), rows.at(static_cast<std::size_t>(row.row)));
}

namespace {

// The character position in `text` at which `bytes` bytes of its byte form
// have passed; a character is never cut.
int CharsForBytes(const QString& text, std::size_t bytes) {
  std::size_t passed = 0;
  int at = 0;
  while (at < text.size() && passed < bytes) {
    // The two halves of a surrogate pair are measured together as 4 bytes; taken singly, each
    // would be written as a replacement character and counted as 3.
    const int length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    passed += BytesOfText(QStringView(text).mid(at, length)).size();
    at += length;
  }
  return at;
}

}  // namespace

// The edit counts in bytes from the row's start, the document in characters from its own start.
// Both ends are therefore converted from the row's old text before anything is changed.
void ScenarioEditor::EditRow(const Row& row, const LineEdit& edit) {
  const RowSpan span = RowsOfBlock(row.block).at(static_cast<std::size_t>(row.row));
  const QString text = row.block.text().mid(span.start, span.length);
  const int from = CharsForBytes(text, edit.start);
  const int to = CharsForBytes(text, edit.start + edit.length);
  const int base = row.block.position() + span.start;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.setPosition(base + from);
  // Selects the old part so that insertText replaces it; an edit of length 0 selects nothing and
  // only inserts.
  cursor.setPosition(base + to, QTextCursor::KeepAnchor);
  cursor.insertText(TextOfBytes(edit.text));
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

void ScenarioEditor::keyPressEvent(QKeyEvent* event) {
  // Shift+Enter would insert a line separator that is saved as a character of
  // its own; every Enter makes the same CR LF break here.
  if (event->matches(QKeySequence::InsertLineSeparator)) {
    insertPlainText(QStringLiteral("\n"));
    return;
  }
  // A typed character of the stand-in range is kept as the bytes it is.
  const QString typed = event->text();
  if (!typed.isEmpty() && EscapeTyped(typed) != typed) {
    insertPlainText(EscapeTyped(typed));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void ScenarioEditor::insertFromMimeData(const QMimeData* source) {
  // Anything that offers text is pasted as plain text through EscapeTyped; the base class sees
  // only sources without text.
  if (source->hasText()) {
    insertPlainText(EscapeTyped(source->text()));
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void ScenarioEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  PlaceGutter();
}

// Covers the strip that the viewport margin of the same width leaves free at the left edge.
void ScenarioEditor::PlaceGutter() {
  const QRect inside = contentsRect();
  gutter_->setGeometry(inside.left(), inside.top(), kGutterWidth, inside.height());
}

void ScenarioEditor::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  const int view_height = viewport()->height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (box.top() > view_height) break;
    stand_ins_->PaintBoxes(painter, block, box.topLeft());
  }
}

bool ScenarioEditor::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QTextCursor cursor = cursorForPosition(help->pos());
    const QTextBlock block = cursor.block();
    const int at = cursor.positionInBlock();
    const QString text = block.text();
    // The character under the pointer lies before or after the nearest caret place.
    for (const int i : {at, at - 1}) {
      if (i < 0 || i >= text.size() || !IsStandIn(text[i])) continue;
      // The nearest caret place exists even for a pointer far out in the blank area, so the tip
      // shows only within 12 pixels to either side of it.
      const QRect box = cursorRect(cursor).adjusted(-12, 0, 12, 0);
      if (!box.contains(help->pos())) continue;
      const QString hex =
          QStringLiteral("%1").arg(ByteOfStandIn(text[i]), 2, 16, QLatin1Char('0')).toUpper();
      QToolTip::showText(help->globalPos(),
                         QStringLiteral("byte 0x%1, which is not UTF-8 text: kept, and saved "
                                        "and exported as this same byte")
                             .arg(hex),
                         viewport());
      return true;
    }
    QToolTip::hideText();
    return true;
  }
  return QPlainTextEdit::viewportEvent(event);
}

void ScenarioEditor::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) stand_ins_->SetFont(font());
}

}  // namespace velmora
