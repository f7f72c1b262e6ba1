/*
 * Searches the ascending step table from either end; a factor between steps moves to its
 * neighbour: 5 gives 6 or 4.
 */
#include "app/preview/zoom_steps.h"

namespace velmora {

int ZoomInFrom(int zoom) {
  for (int step : kZoomSteps) {
    if (step > zoom) return step;
  }
  return kMostZoom;
}

int ZoomOutFrom(int zoom) {
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
    if (*it < zoom) return *it;
  }
  return kLeastZoom;
}

}  // namespace velmora
