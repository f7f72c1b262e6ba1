/*
 * Shows a sheet at a zoom and position, with the cell grid, the hovered cell and the selected cell
 * drawn over it. Everything rests on one mapping, widget point = origin_ + picture point * scale_:
 * painting and CellRect use it forwards, FrameAt and ZoomAbout backwards. While fitted_ is set,
 * scale_ and origin_ follow the widget's size; zooming with ZoomAbout clears it, and Fit sets it
 * again. Cells are kept as frame indices and turned into places through the current grid, so they
 * must be checked again when the grid changes. Mouse and keys change the selection through Select,
 * while CellPicked goes out separately.
 */
#include "app/workbench/sheet_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/preview/checkerboard.h"
#include "app/preview/grid_overlay.h"
#include "app/preview/zoom_steps.h"
#include "core/base_pattern_sheet.h"
#include "core/sheet_pixel.h"

namespace velmora {
namespace {

const QColor kBackground(96, 96, 96);
const QColor kHoverFill(255, 200, 0, 70);
const QColor kHoverEdge(255, 200, 0);
const QColor kSelectedEdge(0, 120, 255);

// Alpha is kept, so the checkerboard painted beforehand shows through.
QRgb PixelOf(const SheetPixel& pixel) {
  return qRgba(pixel.colour.r, pixel.colour.g, pixel.colour.b, pixel.alpha);
}

}  // namespace

SheetView::SheetView(QWidget* parent) : QWidget(parent), checkerboard_(Checkerboard()) {
  setObjectName(QStringLiteral("SheetView"));
  // Without tracking, moves would arrive only while a button is down and hovering would not work.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(160, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Empty without a sheet or its preview; the callers test for that before they divide by the size
// or read pixels.
QSize SheetView::PictureSize() const {
  if (sheet_ == nullptr || !sheet_->HasPreview()) return QSize();
  return QSize(sheet_->Width(), sheet_->Height());
}

void SheetView::ShowSheet(const BasePatternSheet* sheet) {
  sheet_ = sheet;
  // The cached picture is recognised by its size alone, so a new sheet of the same size would
  // otherwise show the old pixels.
  fitted_picture_ = QImage();
  hovered_.reset();
  selected_.reset();
  Fit();
}

void SheetView::ShowGrid(const std::optional<CellGrid>& grid) {
  grid_ = grid;
  // The selection keeps its frame index, not its place on the sheet, and is dropped when the new
  // grid has no cell for that index.
  if (selected_ && !PlaceOf(*selected_)) selected_.reset();
  hovered_.reset();
  update();
}

void SheetView::SetPreviewAsItIs(bool as_it_is) {
  as_it_is_ = as_it_is;
  // The two ways of showing give the same size but different pixels, so the cache has to go.
  fitted_picture_ = QImage();
  update();
}

void SheetView::Fit() {
  fitted_ = true;
  ApplyFit();
  emit ZoomChanged();
}

// Sets scale and origin without emitting ZoomChanged; the callers do that. A picture of 256 x 256
// in a view of 800 x 600 fits 2.34 times, becomes 2, and starts at (144, 44). One of 1600 x 900 is
// shown at 0.5.
void SheetView::ApplyFit() {
  const QSize picture = PictureSize();
  if (picture.isEmpty()) {
    scale_ = 1;
    origin_ = QPointF();
    update();
    return;
  }
  double fit = std::min(double(width()) / picture.width(), double(height()) / picture.height());
  // Above one, the largest whole factor: every picture pixel the same square.
  if (fit >= 1) fit = std::clamp(std::floor(fit), double(kLeastZoom), double(kMostZoom));
  // A view without width or height would give a scale of 0, and the mapping back from widget to
  // picture divides by scale_.
  if (fit <= 0) fit = 1.0 / std::max(picture.width(), picture.height());
  if (fit != scale_) fitted_picture_ = QImage();
  scale_ = fit;
  origin_ = QPointF(std::round((width() - picture.width() * scale_) / 2),
                    std::round((height() - picture.height() * scale_) / 2));
  update();
}

void SheetView::SetZoom(int zoom) {
  ZoomAbout(std::clamp(zoom, kLeastZoom, kMostZoom), QPointF(width() / 2.0, height() / 2.0));
}

void SheetView::ZoomIn() {
  // From a fitted scale below 1 the next step is 1, and from there on the whole factors.
  ZoomAbout(scale_ < 1 ? 1 : ZoomInFrom(int(scale_)), QPointF(width() / 2.0, height() / 2.0));
}

void SheetView::ZoomOut() {
  const int from = int(std::ceil(scale_));
  // Below the least factor there is only the fitted view.
  if (scale_ <= 1 || from <= kLeastZoom) {
    Fit();
    return;
  }
  ZoomAbout(ZoomOutFrom(from), QPointF(width() / 2.0, height() / 2.0));
}

void SheetView::ZoomAbout(double scale, QPointF anchor) {
  if (PictureSize().isEmpty()) return;
  // The picture point under the anchor is taken with the old scale and origin, so this must come
  // before either changes. With origin 0 and scale 2, anchor 100 lies over picture point 50; at
  // scale 4 the origin becomes -100, and 50 is still under 100.
  const QPointF under = (anchor - origin_) / scale_;
  fitted_ = false;
  scale_ = scale;
  origin_ = QPointF(std::round(anchor.x() - under.x() * scale_),
                    std::round(anchor.y() - under.y() * scale_));
  // This may shift the anchored point, as keeping the view covered comes first.
  KeepInView();
  update();
  emit ZoomChanged();
}

QString SheetView::ZoomText() const {
  if (fitted_) return QStringLiteral("Fit · %1 %").arg(std::lround(scale_ * 100));
  return QStringLiteral("%1 ×").arg(int(scale_));
}

void SheetView::PanBy(QPoint by) {
  origin_ += QPointF(by);
  KeepInView();
  update();
}

void SheetView::KeepInView() {
  const QSize picture = PictureSize();
  if (picture.isEmpty()) return;
  // A picture larger than the view keeps it covered; a smaller one is centred.
  auto clamp_axis = [](double origin, double extent, int view) {
    if (extent <= view) return std::round((view - extent) / 2);
    // A picture 1000 wide in a view of 600 may start anywhere from -400 to 0. On an axis where the
    // picture fits, panning therefore has no effect.
    return std::clamp(origin, view - extent, 0.0);
  };
  origin_.setX(clamp_axis(origin_.x(), picture.width() * scale_, width()));
  origin_.setY(clamp_axis(origin_.y(), picture.height() * scale_, height()));
}

std::optional<CellPlace> SheetView::PlaceOf(std::int64_t frame) const {
  if (!grid_ || frame < 0) return std::nullopt;
  const SheetCells cover = CoverSheet(*grid_, PictureSize().width(), PictureSize().height());
  // Frames count row by row, `across` to a row: with 16 across, frame 37 is column 5, row 2. An
  // index can be valid for the grid and still lie beyond the cells the sheet covers, which the
  // next test rejects.
  const CellPlace place{frame % grid_->across, frame / grid_->across};
  if (place.column >= cover.columns || place.row >= cover.rows) return std::nullopt;
  return place;
}

std::optional<std::int64_t> SheetView::FrameAt(QPointF position) const {
  const QSize picture = PictureSize();
  if (!grid_ || picture.isEmpty()) return std::nullopt;
  const QPointF p = (position - origin_) / scale_;
  // Floor, not a plain cast: a point half a pixel left of the picture would be cut to 0 and hit
  // the first column.
  const auto x = static_cast<std::int64_t>(std::floor(p.x()));
  const auto y = static_cast<std::int64_t>(std::floor(p.y()));
  const SheetCells cover = CoverSheet(*grid_, picture.width(), picture.height());
  const std::optional<CellPlace> place = CellAtPixel(*grid_, cover, x, y);
  if (!place) return std::nullopt;
  return FrameOfCell(*grid_, *place);
}

QRectF SheetView::CellRect(std::int64_t frame) const {
  const std::optional<CellPlace> place = PlaceOf(frame);
  if (!place) return QRectF();
  const CellOrigin cell = OriginOfCell(*grid_, *place);
  return QRectF(origin_ + QPointF(cell.x, cell.y) * scale_,
                QSizeF(grid_->cell_width * scale_, grid_->cell_height * scale_));
}

void SheetView::Select(std::optional<std::int64_t> frame) {
  // A frame without a cell in the current grid counts as no selection.
  const std::optional<std::int64_t> chosen = frame && PlaceOf(*frame) ? frame : std::nullopt;
  if (chosen == selected_) return;
  // Only the two cells whose edges change are drawn again, not the sheet.
  UpdateCell(selected_);
  selected_ = chosen;
  UpdateCell(selected_);
}

// The area comes from the current grid, scale and origin, so Select and the hover code call this
// for the old cell as well as the new one.
void SheetView::UpdateCell(std::optional<std::int64_t> frame) {
  // The edges are drawn inside the cell; the margin covers rounding.
  if (frame) update(CellRect(*frame).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void SheetView::MoveSelection(int across, int down) {
  if (!grid_) return;
  const SheetCells cover = CoverSheet(*grid_, PictureSize().width(), PictureSize().height());
  if (cover.columns <= 0 || cover.rows <= 0) return;
  // With nothing selected, the first move selects the top left cell, whatever its direction.
  CellPlace place{0, 0};
  if (selected_) {
    if (const auto at = PlaceOf(*selected_)) {
      // Clamped on each axis, so a move right from the last column stays there and does not wrap
      // to the next row.
      place = {std::clamp<std::int64_t>(at->column + across, 0, cover.columns - 1),
               std::clamp<std::int64_t>(at->row + down, 0, cover.rows - 1)};
    }
  }
  Select(FrameOfCell(*grid_, place));
}

void SheetView::SetPanKeyHeld(bool held) {
  pan_key_held_ = held;
  // Cleared when the key goes down, not when it comes up, so PannedWithKey() can still be asked
  // after the release.
  if (held) panned_with_key_ = false;
  // Letting go of the key ends a drag even if the mouse button is still down.
  if (!held) drag_from_.reset();
  setCursor(held ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// `pixels` must lie inside the picture, as nothing is checked here; paintEvent clips it first.
QImage SheetView::PicturePixels(const QRect& pixels) const {
  QImage image(pixels.size(), QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::int32_t sheet_y = pixels.top() + y;
    if (as_it_is_) {
      // The preview row holds three bytes per pixel in the order blue, green, red.
      const std::uint8_t* bgr = sheet_->PreviewRow(sheet_y) + 3 * std::size_t(pixels.left());
      for (int x = 0; x < pixels.width(); ++x)
        out[x] = qRgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
      continue;
    }
    for (int x = 0; x < pixels.width(); ++x) {
      out[x] = PixelOf(ReadSheetPixel(*sheet_, pixels.left() + x, sheet_y));
    }
  }
  return image;
}

const QImage& SheetView::FittedPicture() {
  const QSize picture = PictureSize();
  const QSize size(std::max(1, int(picture.width() * scale_)),
                   std::max(1, int(picture.height() * scale_)));
  // Made whole and kept, so repaints for hovering or selecting at a scale below 1 don't sample the
  // sheet again.
  if (fitted_picture_.size() == size) return fitted_picture_;
  // Nearest picture pixel to each shown pixel's middle: never smoothed.
  std::vector<std::int32_t> columns(std::size_t(size.width()));
  for (int x = 0; x < size.width(); ++x) {
    // At scale 0.25, shown pixels 0 and 1 take picture columns 2 and 6. The minimum keeps rounding
    // at the far edge inside the picture. The columns are the same for each row, so they are
    // worked out once.
    columns[std::size_t(x)] = std::min(picture.width() - 1, int((x + 0.5) / scale_));
  }
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    const std::int32_t sheet_y = std::min(picture.height() - 1, int((y + 0.5) / scale_));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (as_it_is_) {
      const std::uint8_t* row = sheet_->PreviewRow(sheet_y);
      for (int x = 0; x < size.width(); ++x) {
        const std::uint8_t* bgr = row + 3 * std::size_t(columns[std::size_t(x)]);
        out[x] = qRgb(bgr[2], bgr[1], bgr[0]);
      }
      continue;
    }
    for (int x = 0; x < size.width(); ++x) {
      out[x] = PixelOf(ReadSheetPixel(*sheet_, columns[std::size_t(x)], sheet_y));
    }
  }
  fitted_picture_ = std::move(image);
  return fitted_picture_;
}

void SheetView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), kBackground);
  const QSize picture = PictureSize();
  if (picture.isEmpty()) {
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Open a sheet to see it here."));
    return;
  }
  const QRectF shown(origin_, QSizeF(picture.width() * scale_, picture.height() * scale_));
  // Only the part of the picture that needs painting is handled from here on.
  const QRect target = shown.toAlignedRect() & event->rect();
  if (target.isEmpty()) return;
  if (!as_it_is_) {
    // Ties the checkerboard to the picture, so partial repaints line up and it moves along when
    // panning.
    painter.setBrushOrigin(origin_);
    painter.fillRect(target, checkerboard_);
  }
  if (scale_ < 1) {
    painter.drawImage(origin_, FittedPicture());
  } else {
    const QPointF from = (QPointF(target.topLeft()) - origin_) / scale_;
    const QPointF to = (QPointF(target.bottomRight()) + QPointF(1, 1) - origin_) / scale_;
    // Widened to whole picture pixels, so that each is drawn as a full square. At scale 4 and
    // origin 0, widget pixels 10 to 21 span 2.5 to 5.5, which gives pixels 2 to 5. The -1 is there
    // because QRect's second corner is inclusive.
    const QRect pixels = QRect(QPoint(int(std::floor(from.x())), int(std::floor(from.y()))),
                               QPoint(int(std::ceil(to.x())) - 1, int(std::ceil(to.y())) - 1)) &
                         QRect(QPoint(0, 0), picture);
    if (!pixels.isEmpty()) {
      const QRectF at(origin_ + QPointF(pixels.topLeft()) * scale_, QSizeF(pixels.size()) * scale_);
      painter.drawImage(at, PicturePixels(pixels));
    }
  }

  if (grid_) {
    painter.save();
    const QPoint offset = origin_.toPoint();
    // The overlay is laid out from the picture's corner, so the area to paint is moved into the
    // same coordinates.
    painter.translate(offset);
    const QRect view = event->rect().translated(-offset);
    const QFont label_font = OverlayLabelFont(font(), 1);
    const QFontMetrics metrics(label_font, painter.device());
    const GridOverlayLayout layout =
        scale_ >= 1 ? LayOutGridOverlay(*grid_, picture, int(scale_), view, metrics)
                    : LayOutScaledGridOverlay(*grid_, picture, scale_, view, metrics);
    PaintGridOverlay(painter, layout, label_font);
    painter.restore();
  }
  if (hovered_) {
    const QRectF cell = CellRect(*hovered_);
    painter.fillRect(cell, kHoverFill);
    painter.setPen(QPen(kHoverEdge, 1));
    // Drawn inside the cell, as UpdateCell repaints little beyond it; the selection below is inset
    // for the same reason.
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  if (selected_) {
    painter.setPen(QPen(kSelectedEdge, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(CellRect(*selected_).adjusted(1, 1, -1, -1));
  }
}

void SheetView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (fitted_) {
    ApplyFit();
    // The fitted percentage in ZoomText may have changed with the size.
    emit ZoomChanged();
  } else {
    // The zoom stays as chosen; Qt repaints a resized widget by itself, so no update is needed.
    KeepInView();
  }
}

void SheetView::mousePressEvent(QMouseEvent* event) {
  // Tested before picking, so a left press with the pan key held does not select a cell.
  const bool pan =
      event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && pan_key_held_);
  if (pan) {
    // Set at the press, before the pointer has moved.
    if (event->button() == Qt::LeftButton) panned_with_key_ = true;
    drag_from_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    if (const auto frame = FrameAt(event->position())) {
      Select(*frame);
      emit CellPicked(*frame);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void SheetView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_from_) {
    const QPoint at = event->position().toPoint();
    PanBy(at - *drag_from_);
    // Each move pans by the step since the last one, so the start point has to follow.
    drag_from_ = at;
    return;
  }
  const std::optional<std::int64_t> under = FrameAt(event->position());
  // Repaints only when the pointer enters another cell or leaves the cells, not at each move.
  if (under != hovered_) {
    UpdateCell(hovered_);
    hovered_ = under;
    UpdateCell(hovered_);
  }
}

void SheetView::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_from_ && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
    drag_from_.reset();
    setCursor(pan_key_held_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void SheetView::leaveEvent(QEvent* event) {
  if (hovered_) {
    hovered_.reset();
    update();
  }
  QWidget::leaveEvent(event);
}

void SheetView::wheelEvent(QWheelEvent* event) {
  // A usual wheel notch is 120 units. Only the sign of `steps` matters below, so one event zooms
  // by one step, about the pointer rather than the middle.
  const int steps = event->angleDelta().y() / 120;
  if (steps > 0) {
    ZoomAbout(scale_ < 1 ? 1 : ZoomInFrom(int(scale_)), event->position());
  } else if (steps < 0) {
    if (scale_ <= 1) {
      Fit();
    } else {
      ZoomAbout(ZoomOutFrom(int(scale_)), event->position());
    }
  }
  event->accept();
}

void SheetView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      MoveSelection(0, -1);
      return;
    case Qt::Key_Down:
      MoveSelection(0, 1);
      return;
    case Qt::Key_Left:
      MoveSelection(-1, 0);
      return;
    case Qt::Key_Right:
      MoveSelection(1, 0);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Arrow keys only move the selection; Enter is what picks it, as a click does.
      if (selected_) emit CellPicked(*selected_);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace velmora
