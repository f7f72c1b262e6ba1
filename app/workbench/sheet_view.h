#pragma once
// The workbench's view of the whole sheet: fitted to the view at first, or
// at one of the preview's whole zoom factors; panned by dragging with the
// middle button (or the left one while Space is held); the cell grid with
// frame indices over it; transparency (alpha, or the key colour) over a
// checkerboard unless the preview copy is shown as it is; the cell under the
// pointer highlighted whole and one cell selected. A click on a cell picks it.
#include <QBrush>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/cell_grid.h"

namespace velmora {

class BasePatternSheet;

class SheetView : public QWidget {
  Q_OBJECT

 public:
  explicit SheetView(QWidget* parent = nullptr);

  // The sheet (which outlives this view) as it is now: after each Open.
  void ShowSheet(const BasePatternSheet* sheet);
  void ShowGrid(const std::optional<CellGrid>& grid);
  const std::optional<CellGrid>& Grid() const { return grid_; }
  // The preview copy as the main window shows it, transparency on white.
  void SetPreviewAsItIs(bool as_it_is);
  bool PreviewAsItIs() const { return as_it_is_; }

  void Fit();
  void ZoomIn();
  void ZoomOut();
  void SetZoom(int zoom);  // a whole factor, 1 to 16
  bool Fitted() const { return fitted_; }
  double Scale() const { return scale_; }
  // "Fit · 37 %" or "4 ×".
  QString ZoomText() const;
  // Moves the picture by `by` device pixels.
  void PanBy(QPoint by);
  QPointF Origin() const { return origin_; }

  // The frame index of the cell under a point, if a cell is there.
  std::optional<std::int64_t> FrameAt(QPointF position) const;
  // The widget rectangle of a frame's cell.
  QRectF CellRect(std::int64_t frame) const;

  std::optional<std::int64_t> Hovered() const { return hovered_; }
  std::optional<std::int64_t> Selected() const { return selected_; }
  void Select(std::optional<std::int64_t> frame);
  // Moves the selection by cells across and down, kept inside the grid.
  void MoveSelection(int across, int down);

  // While true, a left drag pans instead of picking (Space held).
  void SetPanKeyHeld(bool held);
  // Whether the picture was dragged since the pan key went down.
  bool PannedWithKey() const { return panned_with_key_; }

 signals:
  void CellPicked(std::int64_t frame);
  void ZoomChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSize PictureSize() const;
  void ApplyFit();
  void ZoomAbout(double scale, QPointF anchor);
  void KeepInView();
  // The picture pixels in `pixels`, as drawn: composed as dance.png takes
  // them, or the preview copy as it is.
  QImage PicturePixels(const QRect& pixels) const;
  // The whole picture at the fitted scale, made once per size.
  const QImage& FittedPicture();
  std::optional<CellPlace> PlaceOf(std::int64_t frame) const;
  // Asks for the cell of `frame`, if any, to be painted again.
  void UpdateCell(std::optional<std::int64_t> frame);

  const BasePatternSheet* sheet_ = nullptr;
  std::optional<CellGrid> grid_;
  bool as_it_is_ = false;
  bool fitted_ = true;
  double scale_ = 1;
  QPointF origin_;  // the picture's top-left corner in widget pixels
  QImage fitted_picture_;
  std::optional<std::int64_t> hovered_;
  std::optional<std::int64_t> selected_;
  std::optional<QPoint> drag_from_;
  bool pan_key_held_ = false;
  bool panned_with_key_ = false;
  QBrush checkerboard_;
};

}  // namespace velmora
