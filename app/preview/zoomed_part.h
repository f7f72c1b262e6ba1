#pragma once
// A part of the preview copy as an image to paint, each pixel repeated into
// a zoom × zoom square: exact nearest-neighbour scaling, never smoothed.
#include <QImage>
#include <QRect>

namespace velmora {

class PreviewCopy;

// `pixels` must lie inside the copy; only their rows are drawn. At zoom 1
// the image views the copy's own rows in place, so it must not outlive the copy.
QImage ZoomedPart(const PreviewCopy& copy, const QRect& pixels, int zoom);

}  // namespace velmora
