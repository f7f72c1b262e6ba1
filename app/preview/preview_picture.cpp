/*
 * Shows a sheet's preview copy at a whole zoom and turns pointer positions back into picture
 * pixels and cells. The setters store the sheet, grid or zoom and ask for a repaint; a new sheet
 * or zoom also resizes the widget, and a new sheet or grid renews the map of empty cells. Painting
 * clips to the exposed device pixels, draws the picture and then lays the grid over it. The
 * tooltip and the double click both go through PixelAt, so they agree on which pixel is meant.
 */
#include "app/preview/preview_picture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "app/preview/grid_overlay.h"
#include "app/preview/pixel_report.h"
#include "app/preview/zoom_steps.h"
#include "app/preview/zoomed_part.h"
#include "core/base_pattern_sheet.h"
#include "imaging/tpng_object_preview.h"

namespace velmora {
namespace {

constexpr int kEmptySide = 105;  // the size of the image before it holds a picture

}  // namespace

PreviewPicture::PreviewPicture(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, Qt sends move events only while a button is held, and the tooltip would not
  // follow a bare pointer.
  setMouseTracking(true);
  setFixedSize(kEmptySide, kEmptySide);
}

// No sheet, no copy and an empty copy all come back as null, so callers have one case to test.
const PreviewCopy* PreviewPicture::Shown() const {
  const PreviewCopy* bitmap = sheet_ != nullptr ? sheet_->Preview() : nullptr;
  return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

DeviceMapping PreviewPicture::Mapping() const {
  const qreal ratio = devicePixelRatioF();
  return DeviceMapping(zoom_, ratio, QPointF(mapTo(window(), QPoint(0, 0))) * ratio);
}

void PreviewPicture::FitSize() {
  // Kept so that event() can tell whether the size still suits the display.
  sized_for_ratio_ = devicePixelRatioF();
  const PreviewCopy* bitmap = Shown();
  if (bitmap == nullptr) {
    setFixedSize(kEmptySide, kEmptySide);
  } else {
    setFixedSize(DeviceMapping::LogicalSize(QSize(bitmap->Width(), bitmap->Height()), zoom_,
                                            sized_for_ratio_));
  }
  update();
}

void PreviewPicture::ShowSheet(const BasePatternSheet* sheet) {
  sheet_ = sheet;
  RenewEmptyCells();
  FitSize();
}

void PreviewPicture::ShowGrid(const std::optional<CellGrid>& grid) {
  grid_ = grid;
  RenewEmptyCells();
  update();
}

void PreviewPicture::RenewEmptyCells() {
  // Dropped before the early return, so a map made for an earlier sheet or grid is never painted
  // with the present one.
  empty_cells_.reset();
  if (sheet_ == nullptr || !grid_ || !sheet_->HasPreview()) return;
  // Cells are looked at as they are painted, once each for this grid.
  const bool alpha = sheet_->IsAlphaSheet();
  empty_cells_.emplace(*sheet_, BoundsOfSheet(*sheet_, *grid_, {1, 1}, alpha), alpha);
}

void PreviewPicture::SetGridVisible(bool visible) {
  grid_visible_ = visible;
  update();
}

void PreviewPicture::SetZoom(int zoom) {
  // The clamp keeps zoom_ at 1 or more; paintEvent divides by it.
  zoom_ = std::clamp(zoom, kLeastZoom, kMostZoom);
  FitSize();
}

std::optional<QPoint> PreviewPicture::PixelAt(QPointF position) const {
  const PreviewCopy* bitmap = Shown();
  if (bitmap == nullptr) return std::nullopt;
  const QPoint pixel = Mapping().PixelAt(position);
  if (!QRect(0, 0, bitmap->Width(), bitmap->Height()).contains(pixel)) return std::nullopt;
  return pixel;
}

QString PreviewPicture::ReportAt(QPointF position) const {
  const std::optional<QPoint> pixel = PixelAt(position);
  if (!pixel) return QString();
  // A pixel is found only when Shown() gave a copy, so sheet_ is not null here.
  return PixelReport(*sheet_, grid_, pixel->x(), pixel->y());
}

void PreviewPicture::paintEvent(QPaintEvent* event) {
  const PreviewCopy* bitmap = Shown();
  if (bitmap == nullptr) return;
  QPainter painter(this);
  // Where this widget lies in the device it is painted into (a window, or
  // an image when grabbed), so that picture pixels meet device pixels.
  const qreal ratio = painter.device()->devicePixelRatioF();
  // The ratio and origin come from the painter, not from Mapping(), since a grab paints into an
  // image with an origin of its own.
  const DeviceMapping mapping(zoom_, ratio, painter.deviceTransform().map(QPointF(0, 0)));
  const QSize picture(bitmap->Width(), bitmap->Height());
  const QRect view = mapping.DeviceRectOf(QRectF(event->rect())) &
                     QRect(0, 0, picture.width() * zoom_, picture.height() * zoom_);
  if (view.isEmpty()) return;
  painter.setWorldTransform(mapping.PictureDeviceTransform());

  // The picture pixels the view touches, painted as zoom × zoom squares.
  const QRect pixels(QPoint(view.left() / zoom_, view.top() / zoom_),
                     QPoint((view.right()) / zoom_, (view.bottom()) / zoom_));
  painter.drawImage(pixels.topLeft() * zoom_, ZoomedPart(*bitmap, pixels, zoom_));

  if (grid_visible_ && grid_) {
    const QFont label_font = OverlayLabelFont(font(), ratio);
    const GridOverlayLayout layout =
        LayOutGridOverlay(*grid_, picture, zoom_, view, QFontMetrics(label_font, painter.device()),
                          empty_cells_ ? &*empty_cells_ : nullptr);
    PaintGridOverlay(painter, layout, label_font);
  }
}

void PreviewPicture::mouseMoveEvent(QMouseEvent* event) {
  const QString report = ReportAt(event->position());
  if (report.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPosition().toPoint(), report, this);
  }
  QWidget::mouseMoveEvent(event);
}

void PreviewPicture::mouseDoubleClickEvent(QMouseEvent* event) {
  const std::optional<QPoint> pixel = PixelAt(event->position());
  if (event->button() == Qt::LeftButton && pixel && grid_) {
    const SheetCells cover = CoverSheet(*grid_, sheet_->Width(), sheet_->Height());
    // A double click in a margin or gap finds no cell and goes on to the base class, like one off
    // the picture or with another button.
    if (const auto place = CellAtPixel(*grid_, cover, pixel->x(), pixel->y())) {
      emit CellPicked(FrameOfCell(*grid_, *place));
      return;
    }
  }
  QWidget::mouseDoubleClickEvent(event);
}

void PreviewPicture::leaveEvent(QEvent* event) {
  QToolTip::hideText();
  QWidget::leaveEvent(event);
}

bool PreviewPicture::event(QEvent* event) {
  // Moved to a display of another device pixel ratio: one picture pixel per
  // device pixel there too.
  if (event->type() == QEvent::ScreenChangeInternal && devicePixelRatioF() != sized_for_ratio_) {
    FitSize();
  }
  return QWidget::event(event);
}

}  // namespace velmora
