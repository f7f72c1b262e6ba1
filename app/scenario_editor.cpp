#include "app/scenario_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "core/scenario_lines.h"

namespace velmora {
namespace {

// UTF-8 to text keeping a leading byte-order mark as a character, so that it
// is saved again (QString::fromUtf8 would drop it). Sets `failed` on bytes
// that are not UTF-8.
QString DecodeUtf8(const std::string& bytes, bool* failed = nullptr) {
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (failed != nullptr) *failed = decode.hasError();
  return text;
}

}  // namespace

ScenarioEditor::ScenarioEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The bar is always there, so the wrap width never changes as the text grows.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
}

std::vector<std::string> ScenarioEditor::EditorLines() const {
  std::vector<std::string> lines;
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    layout->blockBoundingRect(block);  // lays the block out at the current width if it is not
    const QString text = block.text();
    const QTextLayout* rows = block.layout();
    if (rows == nullptr || rows->lineCount() == 0) {
      lines.push_back(text.toStdString());
      continue;
    }
    for (int i = 0; i < rows->lineCount(); ++i) {
      const QTextLine row = rows->lineAt(i);
      lines.push_back(text.mid(row.textStart(), row.textLength()).toStdString());
    }
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (std::string& line : lines) {
    if (line.size() > kEditorLineLimit) line.resize(kEditorLineLimit);
  }
  return lines;
}

std::string ScenarioEditor::ScenarioText() const {
  // Block by block: toPlainText() would turn no-break spaces into spaces.
  std::string text;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (block != document()->begin()) text += "\r\n";
    text += block.text().toStdString();
  }
  return text;
}

void ScenarioEditor::SetScenarioText(const std::string& text) {
  QString plain = DecodeUtf8(text);
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(plain);
}

bool ScenarioEditor::CanHoldExactly(const std::string& text) {
  bool failed = false;
  const QString decoded = DecodeUtf8(text, &failed);
  if (failed) return false;
  // The document makes a paragraph break of these; a lone CR never reaches
  // here because scenario files are read with CR LF breaks only.
  for (QChar c : decoded) {
    if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1)) return false;
  }
  return true;
}

void ScenarioEditor::InsertToken(const QString& token) {
  QTextCursor cursor = textCursor();
  const int at = cursor.selectionStart();
  // Blanks are the codes 1 to 32; a line's start reads as a paragraph break.
  const QChar before = at > 0 ? document()->characterAt(at - 1) : QChar(QChar::ParagraphSeparator);
  const bool separated =
      before == QChar::ParagraphSeparator || (before.unicode() >= 1 && before.unicode() <= 32);
  cursor.insertText(separated ? token : QLatin1Char(' ') + token);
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
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace velmora
