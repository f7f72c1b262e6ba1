/*
 * Paints either one image or a message, and a null frame_ is what selects the message. ShowFrame
 * and ShowMessage each drop the other's content and ask for a repaint. The zoom is kept as
 * requested and resolved by ShownZoom at each paint, so a fitted frame follows a resize without
 * further bookkeeping.
 */
#include "app/player/frame_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "app/preview/checkerboard.h"

namespace velmora {

FrameView::FrameView(QWidget* parent) : QWidget(parent), checkerboard_(Checkerboard()) {
  setObjectName(QStringLiteral("FrameView"));
  setMinimumSize(96, 96);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FrameView::ShowFrame(const QImage& frame) {
  frame_ = frame;
  message_.clear();
  update();
}

void FrameView::ShowMessage(const QString& message) {
  frame_ = QImage();
  message_ = message;
  update();
}

void FrameView::SetZoom(int zoom) {
  zoom_ = std::max(0, zoom);
  update();
}

int FrameView::ShownZoom() const {
  // A null frame has zero width and height, so leaving here also keeps the divisions below from
  // dividing by zero.
  if (zoom_ > 0 || frame_.isNull()) return std::max(1, zoom_);
  const qreal ratio = devicePixelRatioF();
  const int across = static_cast<int>(width() * ratio) / frame_.width();
  const int down = static_cast<int>(height() * ratio) / frame_.height();
  // A 300 × 200 view at ratio 2 has 600 × 400 device pixels: a 64 × 64 frame fits 9 times across
  // and 6 down, giving 6. A frame larger than the view yields 0, raised to 1.
  return std::max(1, std::min(across, down));
}

QSize FrameView::sizeHint() const {
  // Room for a large cell at 1×, within reason; small cells get a fitted zoom.
  constexpr int kLeast = 240;
  constexpr int kMost = 640;
  if (frame_.isNull()) return QSize(kLeast, kLeast);
  const qreal ratio = devicePixelRatioF();
  return QSize(std::clamp(static_cast<int>(frame_.width() / ratio), kLeast, kMost),
               std::clamp(static_cast<int>(frame_.height() / ratio), kLeast, kMost));
}

void FrameView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(64, 64, 64));
  if (frame_.isNull()) {
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                     message_);
    return;
  }
  // Device pixels from here on: every frame pixel covers zoom × zoom of them.
  const qreal ratio = devicePixelRatioF();
  painter.scale(1 / ratio, 1 / ratio);
  const int zoom = ShownZoom();
  const QSize shown = frame_.size() * zoom;
  const QSize device(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  // An oversized frame gets a negative origin, so its middle shows and its edges are cut off.
  const QRect target(
      QPoint((device.width() - shown.width()) / 2, (device.height() - shown.height()) / 2), shown);
  // Ties the pattern to the frame's corner, so that it does not slide under the frame when the
  // view is resized.
  painter.setBrushOrigin(target.topLeft());
  painter.fillRect(target, checkerboard_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, frame_);
}

}  // namespace velmora
