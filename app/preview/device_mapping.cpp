#include "app/preview/device_mapping.h"

#include <cmath>

namespace velmora {
namespace {

bool WholeRatio(qreal ratio) { return ratio == std::floor(ratio); }

}  // namespace

DeviceMapping::DeviceMapping(int zoom, qreal ratio, QPointF widget_origin)
    : zoom_(zoom), ratio_(ratio) {
  // The picture starts at the device pixel boundary nearest the widget's corner.
  shift_ = QPointF(std::round(widget_origin.x()) - widget_origin.x(),
                   std::round(widget_origin.y()) - widget_origin.y());
}

QSize DeviceMapping::LogicalSize(QSize picture, int zoom, qreal ratio) {
  // At a fractional ratio the picture may start half a device pixel late:
  // one device pixel more keeps its last column and row inside the widget.
  const qreal spare = WholeRatio(ratio) ? 0 : 1;
  auto side = [&](int pixels) {
    return static_cast<int>(std::ceil((qreal(pixels) * zoom + spare) / ratio));
  };
  return QSize(side(picture.width()), side(picture.height()));
}

QPoint DeviceMapping::PixelAt(QPointF logical) const {
  const QPointF device = logical * ratio_ - shift_;
  return QPoint(static_cast<int>(std::floor(device.x() / zoom_)),
                static_cast<int>(std::floor(device.y() / zoom_)));
}

QRect DeviceMapping::DeviceRectOf(const QRectF& logical) const {
  const QPointF top_left = logical.topLeft() * ratio_ - shift_;
  const QPointF bottom_right =
      (logical.topLeft() + QPointF(logical.width(), logical.height())) * ratio_ - shift_;
  const int left = static_cast<int>(std::floor(top_left.x()));
  const int top = static_cast<int>(std::floor(top_left.y()));
  const int right = static_cast<int>(std::ceil(bottom_right.x()));
  const int bottom = static_cast<int>(std::ceil(bottom_right.y()));
  return QRect(left, top, right - left, bottom - top);
}

QTransform DeviceMapping::PictureDeviceTransform() const {
  return QTransform(1 / ratio_, 0, 0, 1 / ratio_, shift_.x() / ratio_, shift_.y() / ratio_);
}

}  // namespace velmora
