#pragma once
// The hint line in the top row, right of the V edit: the cell hint's text
// (in a warning colour when it warns; a long one takes two lines), and at its
// right end a swatch and the hex of the key colour, or "alpha kept".
// Pointing at either part explains it.
#include <QStringList>
#include <QWidget>

#include "app/window/cell_hint.h"

namespace velmora {

class HintLine : public QWidget {
  Q_OBJECT

 public:
  explicit HintLine(QWidget* parent = nullptr);

  void ShowHint(const CellHint& hint);
  const CellHint& Hint() const { return hint_; }

  // The message as it is shown: one line, or two.
  QStringList ShownLines() const;
  // The text at the right end: the key colour's hex, "alpha kept" or nothing.
  QString KeyText() const;
  // What a tooltip at `position` says.
  QString ToolTipAt(QPoint position) const;

  static QColor WarningColour();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The key part's area (swatch and text) and the message's area.
  QRect KeyArea() const;
  QRect MessageArea() const;
  int SwatchSide() const;

  CellHint hint_;
};

}  // namespace velmora
