#pragma once
// Image1: the sheet's preview copy, zoomed by a whole factor from its
// top-left corner, with the cell grid drawn over it. Nothing is converted
// when a sheet is opened: each paint reads the exposed part of the preview
// copy straight from the sheet, which draws those rows when they are first
// shown, so Open costs no copy of a huge picture and scrolling stays smooth. The pointer's cell and
// pixel are told in a tooltip; a double click picks the cell under it.
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/preview/device_mapping.h"
#include "core/cell_grid.h"
#include "core/empty_cells.h"

namespace velmora {

class BasePatternSheet;
class PreviewCopy;

class PreviewPicture : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPicture(QWidget* parent = nullptr);

  // Shows the preview copy of `sheet` (which outlives this widget), whatever
  // copy the sheet holds at the time of each paint. Call it again after a
  // load to take the new picture's size.
  void ShowSheet(const BasePatternSheet* sheet);

  // The grid the count edits give, or nothing.
  void ShowGrid(const std::optional<CellGrid>& grid);
  const std::optional<CellGrid>& Grid() const { return grid_; }
  // Whether the grid is drawn; picking works either way.
  void SetGridVisible(bool visible);
  bool GridVisible() const { return grid_visible_; }

  // Device pixels per picture pixel across and down: 1 to 16.
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }

  // The picture pixel under a point of this widget, or nothing off the picture.
  std::optional<QPoint> PixelAt(QPointF position) const;
  // The cell and pixel under a point, as the tooltip tells them; empty off the picture.
  QString ReportAt(QPointF position) const;

 signals:
  // A double click on a cell: its frame index.
  void CellPicked(std::int64_t frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  const PreviewCopy* Shown() const;
  DeviceMapping Mapping() const;
  void FitSize();
  // Starts afresh what is known of the cells, for a new sheet or grid.
  void RenewEmptyCells();

  const BasePatternSheet* sheet_ = nullptr;
  std::optional<CellGrid> grid_;
  std::optional<EmptyCellMap> empty_cells_;  // the shown grid's cells, dimmed when empty
  bool grid_visible_ = true;
  int zoom_ = 1;
  qreal sized_for_ratio_ = 0;
};

}  // namespace velmora
