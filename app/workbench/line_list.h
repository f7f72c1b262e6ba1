#pragma once
// The workbench's list of every editor line with its verdict, read as the
// check gutter reads it: a scenario line's name and frames, a skipped line,
// an error's reason. Choosing one puts the editor's caret on it.
#include <QListWidget>

#include "app/editor/row_verdict.h"

namespace velmora {

class ScenarioEditor;

class LineList : public QListWidget {
  Q_OBJECT

 public:
  explicit LineList(QWidget* parent = nullptr);

  // Reads every row of `editor` against `grid`, and marks the caret's line.
  void ShowLines(const ScenarioEditor& editor, const CheckGrid& grid);
  // Marks editor line `index` as the caret's, without reading anything.
  void MarkCaretLine(int index);

 signals:
  void LineChosen(int index);

 private:
  bool filling_ = false;
};

}  // namespace velmora
