#pragma once
// A part of the preview copy as an image to paint, each pixel repeated into
// a zoom × zoom square: exact nearest-neighbour scaling, never smoothed.
#include <QImage>
#include <QRect>

namespace velmora {

class Bitmap;

// `pixels` must lie inside the bitmap. At zoom 1 the image views the
// bitmap's own rows in place, so it must not outlive the bitmap.
QImage ZoomedPart(const Bitmap& bitmap, const QRect& pixels, int zoom);

}  // namespace velmora
