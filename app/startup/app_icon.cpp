#include "app/startup/app_icon.h"

#include <QPainterPath>
#include <QPixmap>

namespace velmora {

void PaintAppIcon(QPainter& p, qreal size) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 32-unit square: the window's own size needs no scaling.
  p.scale(size / kWindowIconSize, size / kWindowIconSize);

  // Ground: a rounded violet square.
  p.setPen(QPen(QColor(0x3b, 0x1f, 0x6b), 1));
  p.setBrush(QColor(0x6a, 0x3d, 0xb8));
  p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);

  // Film perforations along the top and bottom edges.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf2, 0xe9, 0xff));
  for (int x = 4; x < 28; x += 7) {  // four holes, 4 units in from either side
    p.drawRect(QRectF(x, 3, 3, 2));
    p.drawRect(QRectF(x, 27, 3, 2));
  }

  // The dancer: head, body, arms raised, one leg kicked out.
  QPen limb(QColor(0xff, 0xd2, 0x4a), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xd2, 0x4a));
  p.drawEllipse(QPointF(16, 10), 2.6, 2.6);
  p.setPen(limb);
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(16, 13), QPointF(15, 19));        // body
  p.drawLine(QPointF(15.5, 15), QPointF(10, 11));      // left arm up
  p.drawLine(QPointF(15.5, 15), QPointF(21.5, 12.5));  // right arm out
  p.drawLine(QPointF(15, 19), QPointF(12, 24.5));      // standing leg
  p.drawLine(QPointF(15, 19), QPointF(21.5, 21.5));    // kicking leg
  p.restore();
}

QImage DrawAppIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  PaintAppIcon(p, size);
  return image;
}

QIcon AppIcon() {
  QIcon icon;
  for (const int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(DrawAppIconImage(size)));
  return icon;
}

}  // namespace velmora
