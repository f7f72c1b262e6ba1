#include "app/preview/preview_area.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "app/preview/preview_picture.h"
#include "app/preview/zoom_steps.h"

namespace velmora {
namespace {

constexpr int kWheelStep = 120;  // one notch of a common wheel

}  // namespace

PreviewArea::PreviewArea(QWidget* parent) : QScrollArea(parent) {}

void PreviewArea::SetPicture(PreviewPicture* picture) {
  picture_ = picture;
  setWidget(picture);
}

void PreviewArea::ZoomIn() { ZoomAboutMiddle(ZoomInFrom(picture_->Zoom())); }

void PreviewArea::ZoomOut() { ZoomAboutMiddle(ZoomOutFrom(picture_->Zoom())); }

void PreviewArea::ActualSize() { ZoomAboutMiddle(kLeastZoom); }

void PreviewArea::ZoomAboutMiddle(int zoom) {
  // The middle of what is seen: of the view, or of the picture where it is
  // smaller than the view; it goes to the middle of the view.
  const QPoint centre = viewport()->rect().center();
  const QRect shown = picture_->geometry();  // in viewport pixels
  const QPoint middle(shown.width() < viewport()->width() ? shown.center().x() : centre.x(),
                      shown.height() < viewport()->height() ? shown.center().y() : centre.y());
  ZoomMoving(zoom, middle, centre);
}

void PreviewArea::ZoomAbout(int zoom, QPoint anchor) { ZoomMoving(zoom, anchor, anchor); }

void PreviewArea::ZoomMoving(int zoom, QPoint from, QPoint to) {
  const int before = picture_->Zoom();
  // The place on the picture under `from`, in picture pixels from its corner.
  const QPointF spot =
      QPointF(horizontalScrollBar()->value() + from.x(), verticalScrollBar()->value() + from.y()) /
      before;
  picture_->SetZoom(zoom);
  const int after = picture_->Zoom();
  if (after == before) return;
  // Resizing the picture has set the bars' ranges already.
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(spot.x() * after - to.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(spot.y() * after - to.y())));
}

void PreviewArea::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier) || picture_ == nullptr) {
    QScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  wheel_rest_ += event->angleDelta().y();
  const QPoint anchor = event->position().toPoint();
  while (wheel_rest_ >= kWheelStep) {
    wheel_rest_ -= kWheelStep;
    ZoomAbout(ZoomInFrom(picture_->Zoom()), anchor);
  }
  while (wheel_rest_ <= -kWheelStep) {
    wheel_rest_ += kWheelStep;
    ZoomAbout(ZoomOutFrom(picture_->Zoom()), anchor);
  }
}

}  // namespace velmora
