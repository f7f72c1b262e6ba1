#pragma once
// The workbench's grid row: the margin and gap of the cells, the cell size
// (typing one fills the counts, typing counts shows it), Detect, which reads
// the grid off the open sheet, and whether the export keeps exact colours.
// The row holds no grid of its own: it asks for changes through its signals
// and shows what the main window passes back through Show().
#include <QString>
#include <QWidget>

#include "core/cell_grid.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace velmora {

class BasePatternSheet;

class GridRow : public QWidget {
  Q_OBJECT

 public:
  // Reads `sheet`, which outlives it.
  GridRow(const BasePatternSheet& sheet, QWidget* parent = nullptr);

  // The counts' texts, the spacing and the export's colour choice as they
  // now are: the fields follow without asking for anything.
  void Show(const QString& h_text, const QString& v_text, const CellSpacing& spacing, bool exact);

  // Reads the grid off the open sheet and asks for its counts and spacing;
  // says in the row when there is none.
  void Detect();

  QSpinBox* OffsetX() const { return offset_x_; }
  QSpinBox* OffsetY() const { return offset_y_; }
  QSpinBox* GapX() const { return gap_x_; }
  QSpinBox* GapY() const { return gap_y_; }
  QSpinBox* CellWidth() const { return cell_width_; }
  QSpinBox* CellHeight() const { return cell_height_; }
  QPushButton* DetectButton() const { return detect_; }
  QCheckBox* ExactColours() const { return exact_; }
  QLabel* Note() const { return note_; }

 signals:
  void CountsChosen(const QString& h_text, const QString& v_text);
  void SpacingChosen(const CellSpacing& spacing);
  void ExactColoursChosen(bool exact);

 private:
  CellSpacing FieldSpacing() const;
  void CellSizeTyped();
  void ShowCellSize(std::int64_t width, std::int64_t height);

  const BasePatternSheet& sheet_;
  QSpinBox* offset_x_;
  QSpinBox* offset_y_;
  QSpinBox* gap_x_;
  QSpinBox* gap_y_;
  QSpinBox* cell_width_;
  QSpinBox* cell_height_;
  QPushButton* detect_;
  QCheckBox* exact_;
  QLabel* note_;
};

}  // namespace velmora
