/*
 * Lists the editor's lines by walking the document's blocks and their checked rows, and reports a
 * row picked in the list through LineChosen. ShowLines and MarkCaretLine raise filling_ while they
 * touch the list, so the changes of current row they cause are not taken for a choice.
 */
#include "app/workbench/line_list.h"

#include "app/editor/check_gutter.h"
#include "app/editor/row_checks.h"
#include "app/editor/scenario_editor.h"

namespace velmora {

LineList::LineList(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("LineList"));
  setUniformItemSizes(true);
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_ && row >= 0) emit LineChosen(row);
  });
}

void LineList::ShowLines(const ScenarioEditor& editor, const CheckGrid& grid) {
  filling_ = true;
  int index = 0;
  const int caret = [&] {
    const ScenarioEditor::Row row = editor.CaretRow();
    return ScenarioEditor::IsEditorLine(row) ? editor.EditorLineIndex(row) : -1;
  }();
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
    const std::vector<RowCheck>& rows = RowChecksOf(block);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      if (!ScenarioEditor::IsEditorLine({block, r})) continue;
      const RowCheck& check = rows[static_cast<std::size_t>(r)];
      const LineReading judged = JudgedReading(check, grid);
      const QString text = RowTip(check, grid, index).section(QLatin1Char('\n'), 0, 0);
      // Items are reused by position, so a refill only adds or removes the difference in length.
      QListWidgetItem* line = index < count() ? item(index) : new QListWidgetItem(this);
      line->setText(text);
      line->setForeground(CheckGutter::MarkColour(MarkOf(judged, grid), check.continues));
      ++index;
    }
  }
  while (count() > index) delete takeItem(count() - 1);
  // A caret of -1, when its row is no editor line, leaves no item current.
  setCurrentRow(caret);
  filling_ = false;
}

void LineList::MarkCaretLine(int index) {
  filling_ = true;
  setCurrentRow(index);
  filling_ = false;
}

}  // namespace velmora
