#pragma once
// The scenario editor: a plain-text editor that wraps at its width and hands
// its text to the core as bytes with CR LF line breaks, every byte of an
// opened file kept (app/editor/stand_in_bytes.h). A check gutter at its left
// edge marks how the export reads each displayed row.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <string>
#include <vector>

#include "core/frame_index_edit.h"

namespace velmora {

class CheckGutter;
class StandInMarks;

class ScenarioEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ScenarioEditor(QWidget* parent = nullptr);

  // One entry per displayed row, wrapped rows and empty rows included, from the
  // top; the last row is left out when it is empty. Each is cut at the editor
  // line limit of bytes.
  std::vector<std::string> EditorLines() const;

  // The whole text as typed (wrapping adds nothing), lines joined by CR LF.
  std::string ScenarioText() const;
  // Replaces the whole text; `text` holds any bytes, with CR LF line breaks.
  void SetScenarioText(const std::string& text);

  // Inserts `token` at the caret, in place of any selection, with one blank
  // before it unless it starts a line or follows a blank: clicking frames
  // in order writes a line.
  void InsertToken(const QString& token);

  CheckGutter* Gutter() const { return gutter_; }

  // A displayed row: its block and its row within the block.
  struct Row {
    QTextBlock block;
    int row = 0;
  };
  // A row in view, with its top and bottom in viewport coordinates.
  struct ShownRow {
    Row at;
    int top = 0;
    int bottom = 0;
  };
  // The rows in view, from the top; the empty row after a final line break
  // (no editor line) is left out.
  std::vector<ShownRow> ShownRows() const;
  // The row that holds the caret, and whether it is an editor line at all.
  Row CaretRow() const;
  static bool IsEditorLine(const Row& row);
  // The editor line number of a row, counted from 0.
  int EditorLineIndex(const Row& row) const;
  // Puts the caret at the start of editor line `index` and shows it.
  void GoToEditorLine(int index);
  void GoToRow(const Row& row);

  // A row's bytes as the export reads them; empty for the row that is no
  // editor line.
  std::string RowText(const Row& row) const;
  // Makes `edit` (in the row's bytes) as one undo step, every other
  // character kept, and leaves the caret behind the new text.
  void EditRow(const Row& row, const LineEdit& edit);

  static constexpr int kGutterWidth = 16;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlaceGutter();

  CheckGutter* gutter_;
  StandInMarks* stand_ins_;
};

}  // namespace velmora
