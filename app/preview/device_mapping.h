#pragma once
// Where picture pixels land on the screen. At zoom N every picture pixel
// covers N × N device pixels, whatever the display's device pixel ratio: at
// zoom 1 one picture pixel is one device pixel. The picture starts on a
// device pixel boundary; at a fractional ratio the widget itself may start
// between two device pixels, so the picture is shifted by less than one.
//
// "Picture device" coordinates count device pixels from the picture's
// top-left corner: picture pixel p covers [p·N, p·N + N) in each direction.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

namespace velmora {

class DeviceMapping {
 public:
  // `widget_origin` is where the widget's top-left corner lies in device
  // pixels of its window (or of whatever it is painted into).
  DeviceMapping(int zoom, qreal ratio, QPointF widget_origin);

  int Zoom() const { return zoom_; }
  qreal Ratio() const { return ratio_; }

  // The widget size (logical pixels) that holds a picture of that size.
  static QSize LogicalSize(QSize picture, int zoom, qreal ratio);

  // The picture pixel under a point of the widget (logical pixels); it may
  // lie outside the picture.
  QPoint PixelAt(QPointF logical) const;

  // The device pixels, in picture device coordinates, that a part of the
  // widget (logical pixels) covers, partly covered ones included.
  QRect DeviceRectOf(const QRectF& logical) const;

  // A world transform under which a painter on the widget draws in picture
  // device coordinates.
  QTransform PictureDeviceTransform() const;

 private:
  int zoom_;
  qreal ratio_;
  QPointF shift_;  // the picture's origin in device pixels from the widget's
};

}  // namespace velmora
