#pragma once
// The check gutter at the left edge of the scenario editor: a mark for each
// displayed row telling how the export reads it (a tick for a scenario line,
// a cross for a syntax error, a dash for a skipped line, a dot for an empty
// one), and a bracket joining the rows of a line that the editor wraps, each
// of which the export reads as a line of its own. Pointing at a row tells
// its editor line number and its name or the reason; a click puts the caret
// on it.
#include <QWidget>
#include <vector>

#include "app/editor/row_verdict.h"

namespace velmora {

class ScenarioEditor;

class CheckGutter : public QWidget {
  Q_OBJECT

 public:
  explicit CheckGutter(ScenarioEditor* editor);

  // The counts of the moment: rows are judged again, nothing is read again.
  void SetGrid(CheckGrid grid);
  const CheckGrid& Grid() const { return grid_; }

  // What the gutter shows for the rows in view, from the top.
  struct ShownMark {
    RowMark mark;
    bool continues = false;
    bool wraps = false;
    int top = 0;
    int bottom = 0;
  };
  std::vector<ShownMark> ShownMarks() const;

  // The tooltip at a point of the gutter, empty where no row is.
  QString ToolTipAt(QPoint position) const;

  static QColor MarkColour(RowMark mark, bool continues);
  static QColor WrapColour();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ScenarioEditor* editor_;
  CheckGrid grid_;
};

}  // namespace velmora
