#include "app/preview/preview_area.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "app/preview/zoom_steps.h"
#include "app/preview_picture.h"

namespace velmora {
namespace {

constexpr int kWheelStep = 120;  // one notch of a common wheel

}  // namespace

PreviewArea::PreviewArea(QWidget* parent) : QScrollArea(parent) {}

void PreviewArea::SetPicture(PreviewPicture* picture) {
  picture_ = picture;
  setWidget(picture);
}

QPoint PreviewArea::ViewCentre() const {
  // Where the picture is smaller than the view, its own middle.
  const QPoint centre = viewport()->rect().center();
  const QRect shown = picture_->geometry();  // in viewport pixels
  return QPoint(shown.width() < viewport()->width() ? shown.center().x() : centre.x(),
                shown.height() < viewport()->height() ? shown.center().y() : centre.y());
}

void PreviewArea::ZoomIn() { ZoomAbout(ZoomInFrom(picture_->Zoom()), ViewCentre()); }

void PreviewArea::ZoomOut() { ZoomAbout(ZoomOutFrom(picture_->Zoom()), ViewCentre()); }

void PreviewArea::ActualSize() { ZoomAbout(kLeastZoom, ViewCentre()); }

void PreviewArea::ZoomAbout(int zoom, QPoint anchor) {
  const int before = picture_->Zoom();
  // The anchor's place on the picture, in picture pixels from its corner.
  const QPointF spot = QPointF(horizontalScrollBar()->value() + anchor.x(),
                               verticalScrollBar()->value() + anchor.y()) /
                       before;
  picture_->SetZoom(zoom);
  const int after = picture_->Zoom();
  if (after == before) return;
  // Resizing the picture has set the bars' ranges already.
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(spot.x() * after - anchor.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(spot.y() * after - anchor.y())));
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
