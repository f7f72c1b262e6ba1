/*
 * Draws a two-by-two tile of white and grey squares and returns it as a texture brush, which
 * repeats it over the filled area.
 */
#include "app/preview/checkerboard.h"

#include <QImage>

namespace velmora {
namespace {

constexpr int kSquare = 8;  // device pixels of one checkerboard square

}  // namespace

QBrush Checkerboard() {
  QImage tile(2 * kSquare, 2 * kSquare, QImage::Format_RGB32);
  tile.fill(QColor(255, 255, 255));
  const QRgb grey = qRgb(204, 204, 204);
  for (int y = 0; y < 2 * kSquare; ++y) {
    for (int x = 0; x < 2 * kSquare; ++x) {
      // Pixel (8, 0) sums to 1 and turns grey; (8, 8) sums to 2 and stays white.
      if ((x / kSquare + y / kSquare) % 2 == 1) tile.setPixel(x, y, grey);
    }
  }
  return QBrush(tile);
}

}  // namespace velmora
