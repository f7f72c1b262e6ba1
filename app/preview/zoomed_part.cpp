/*
 * Makes the image that is painted for a rectangle of the preview copy. At zoom 1 it wraps the
 * copy's memory; at larger zooms it fills a new image, widening each source row once and copying
 * the result downwards.
 */
#include "app/preview/zoomed_part.h"

#include <cstdint>
#include <cstring>

#include "imaging/tpng_object_preview.h"

namespace velmora {
namespace {

constexpr int kBytesPerPixel = 3;

}  // namespace

QImage ZoomedPart(const PreviewCopy& copy, const QRect& pixels, int zoom) {
  const std::uint8_t* first =
      copy.Row(pixels.top()) + static_cast<qsizetype>(pixels.left()) * kBytesPerPixel;
  if (zoom == 1) {
    // Every row the image views asked for, so that each is drawn.
    for (int y = 1; y < pixels.height(); ++y) copy.Row(pixels.top() + y);
    // The stride is that of the whole copy, so each image row starts at the same column of the
    // next copy row.
    return QImage(first, pixels.width(), pixels.height(), static_cast<qsizetype>(copy.Stride()),
                  QImage::Format_BGR888);
  }
  QImage zoomed(pixels.width() * zoom, pixels.height() * zoom, QImage::Format_RGB32);
  // An image that could not be allocated is null and has no rows to write to.
  if (zoomed.isNull()) return zoomed;
  for (int y = 0; y < pixels.height(); ++y) {
    const std::uint8_t* source = copy.Row(pixels.top() + y) + pixels.left() * kBytesPerPixel;
    auto* line = reinterpret_cast<QRgb*>(zoomed.scanLine(y * zoom));
    for (int x = 0; x < pixels.width(); ++x) {
      const std::uint8_t* p = source + x * kBytesPerPixel;
      // The copy's bytes run blue, green, red, while qRgb takes red first.
      const QRgb colour = qRgb(p[2], p[1], p[0]);
      for (int k = 0; k < zoom; ++k) *line++ = colour;
    }
    // The other rows of the square repeat the first.
    const auto* made = zoomed.constScanLine(y * zoom);
    for (int k = 1; k < zoom; ++k) {
      // Format_RGB32 takes 4 bytes a pixel.
      std::memcpy(zoomed.scanLine(y * zoom + k), made,
                  static_cast<std::size_t>(zoomed.width()) * 4);
    }
  }
  return zoomed;
}

}  // namespace velmora
