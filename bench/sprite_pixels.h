#pragma once
// Sprite-like pictures for the benchmarks: a grid of square cells, each a
// shaded, outlined, anti-aliased ellipse of its own size and hue on a
// transparent background, as animators draw them.
#include <algorithm>
#include <cmath>

namespace velmora::bench {

// One pixel's R, G, B and alpha, each 0 to 1, in cells `cell` pixels wide.
inline void SpritePixel(int x, int y, int cell, double rgba[4]) {
  const int cx = x / cell, cy = y / cell;
  const double u = (x % cell + 0.5) / cell - 0.5, v = (y % cell + 0.5) / cell - 0.5;
  const double rx = 0.30 + 0.15 * ((cx * 7 + cy * 3) % 5) / 4.0;
  const double ry = 0.25 + 0.2 * ((cx * 5 + cy * 11) % 7) / 6.0;
  const double d = std::sqrt((u * u) / (rx * rx) + (v * v) / (ry * ry));
  const double edge = std::clamp((1.0 - d) * 24.0, 0.0, 1.0);  // anti-aliased border
  const double shade = 0.55 + 0.45 * std::clamp(0.8 - d - u - v, 0.0, 1.0);
  const double hue = ((cx * 37 + cy * 91) % 360) / 360.0;
  const bool outline = d > 0.88;
  rgba[0] = outline ? 0.1 : shade * (0.5 + 0.5 * std::sin(6.283 * hue));
  rgba[1] = outline ? 0.1 : shade * (0.5 + 0.5 * std::sin(6.283 * (hue + 0.33)));
  rgba[2] = outline ? 0.15 : shade * (0.5 + 0.5 * std::sin(6.283 * (hue + 0.67)));
  rgba[3] = edge;
  if (edge == 0.0) rgba[0] = rgba[1] = rgba[2] = 0.0;
}

}  // namespace velmora::bench
