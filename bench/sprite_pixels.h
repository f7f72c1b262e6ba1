#pragma once
// Sprite-like pictures for the benchmarks: a grid of square cells, each a
// shaded, outlined, anti-aliased ellipse of its own size and hue on a
// transparent background, as animators draw them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace velmora::bench {

// Where a pixel lies in its sprite, in cells `cell` pixels wide.
struct SpritePoint {
  int cx, cy;    // the cell
  double u, v;   // offset from the cell's middle, -0.5 to 0.5
  double d;      // 1 on the ellipse's border, less inside
  double edge;   // coverage of the anti-aliased border, 0 to 1
  double shade;  // 0.55 to 1, lit from the top left
  double hue;    // the cell's own, 0 to 1
  bool outline;  // in the dark ring along the border

  SpritePoint(int x, int y, int cell) : cx(x / cell), cy(y / cell) {
    u = (x % cell + 0.5) / cell - 0.5;
    v = (y % cell + 0.5) / cell - 0.5;
    const double rx = 0.30 + 0.15 * ((cx * 7 + cy * 3) % 5) / 4.0;
    const double ry = 0.25 + 0.2 * ((cx * 5 + cy * 11) % 7) / 6.0;
    d = std::sqrt((u * u) / (rx * rx) + (v * v) / (ry * ry));
    edge = std::clamp((1.0 - d) * 24.0, 0.0, 1.0);
    shade = 0.55 + 0.45 * std::clamp(0.8 - d - u - v, 0.0, 1.0);
    hue = ((cx * 37 + cy * 91) % 360) / 360.0;
    outline = d > 0.88;
  }
};

// One pixel's R, G, B and alpha, each 0 to 1, in cells `cell` pixels wide.
inline void SpritePixel(int x, int y, int cell, double rgba[4]) {
  const SpritePoint p(x, y, cell);
  rgba[0] = p.outline ? 0.1 : p.shade * (0.5 + 0.5 * std::sin(6.283 * p.hue));
  rgba[1] = p.outline ? 0.1 : p.shade * (0.5 + 0.5 * std::sin(6.283 * (p.hue + 0.33)));
  rgba[2] = p.outline ? 0.15 : p.shade * (0.5 + 0.5 * std::sin(6.283 * (p.hue + 0.67)));
  rgba[3] = p.edge;
  if (p.edge == 0.0) rgba[0] = rgba[1] = rgba[2] = 0.0;
}

// The same sprites on an opaque key colour (magenta), edges hard as on
// sheets without alpha: R, G, B, each 0 to 255.
inline void SpriteOnKeyPixel(int x, int y, int cell, std::uint8_t rgb[3]) {
  double s[4];
  SpritePixel(x, y, cell, s);
  const bool inside = s[3] >= 0.5;
  rgb[0] = inside ? static_cast<std::uint8_t>(std::lround(s[0] * 255)) : 255;
  rgb[1] = inside ? static_cast<std::uint8_t>(std::lround(s[1] * 255)) : 0;
  rgb[2] = inside ? static_cast<std::uint8_t>(std::lround(s[2] * 255)) : 255;
}

// The same sprites as an 8-bit palette picture whose tRNS chunk covers only
// its first entries: 0 clear, 1 to 3 a dark border at three partial alphas,
// 4 the opaque outline, then 16 hues of 15 shades each, all opaque.
struct SpritePalette {
  static constexpr int kHues = 16;
  static constexpr int kShades = 15;
  static constexpr int kFirstShaded = 5;
  static constexpr int kEntries = kFirstShaded + kHues * kShades;
  std::array<std::uint8_t, 3 * kEntries> colours{};
  std::array<std::uint8_t, kFirstShaded> alphas = {0, 64, 128, 192, 255};

  SpritePalette() {
    for (int i = 1; i < kFirstShaded; ++i) {
      colours[3 * i] = colours[3 * i + 1] = 26;
      colours[3 * i + 2] = 38;
    }
    for (int h = 0; h < kHues; ++h) {
      for (int s = 0; s < kShades; ++s) {
        const double hue = h / static_cast<double>(kHues);
        const double shade = 0.55 + 0.45 * s / (kShades - 1.0);
        const int i = kFirstShaded + h * kShades + s;
        for (int c = 0; c < 3; ++c) {
          const double wave = 0.5 + 0.5 * std::sin(6.283 * (hue + 0.335 * c));
          colours[3 * i + c] = static_cast<std::uint8_t>(std::lround(shade * wave * 255));
        }
      }
    }
  }

  // The entry of one pixel, in cells `cell` pixels wide.
  static std::uint8_t Index(int x, int y, int cell) {
    const SpritePoint p(x, y, cell);
    if (p.edge == 0.0) return 0;
    if (p.edge < 1.0)
      return static_cast<std::uint8_t>(1 + std::min(2, static_cast<int>(p.edge * 3)));
    if (p.outline) return 4;
    const int hue = static_cast<int>(p.hue * kHues);
    const int shade = static_cast<int>(std::lround((p.shade - 0.55) / 0.45 * (kShades - 1)));
    return static_cast<std::uint8_t>(kFirstShaded + hue * kShades + shade);
  }
};

}  // namespace velmora::bench
