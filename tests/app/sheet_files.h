#pragma once
// Sheets made for a test: pictures whose pixels name their own place, saved
// as PNG files in the test's own folder.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

namespace velmora::testing {

// Red and green are the column and row (mod 256), blue the high bits of
// both; RGB32 pictures are saved without alpha (the key-colour path), ARGB32
// ones with it. The top-left pixel is magenta, the key colour.
inline QImage PlaceSheet(QSize size, QImage::Format format = QImage::Format_RGB32) {
  QImage picture(size, format);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      picture.setPixel(x, y, qRgba(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8), 255));
    }
  }
  picture.setPixel(0, 0, qRgb(255, 0, 255));
  return picture;
}

// The colour PlaceSheet gives pixel (x, y).
inline QRgb PlaceColour(int x, int y) {
  if (x == 0 && y == 0) return qRgb(255, 0, 255);
  return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
}

inline QString SaveSheet(const QString& folder, const QString& name, const QImage& picture) {
  const QString path = QDir(folder).filePath(name);
  if (!picture.save(path, "PNG")) return QString();
  return path;
}

}  // namespace velmora::testing
