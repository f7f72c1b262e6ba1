// Draws examples/dancer.png: a 4 x 2 grid of a dancing stick figure on a
// transparent background, one pose per 32 x 48 cell, with soft edges.
//   make_example_sheet OUTPUT.png
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numbers>

#include "base/failure.h"
#include "imaging/tpng_object.h"

namespace {

constexpr int kCellWidth = 32;
constexpr int kCellHeight = 48;
constexpr int kAcross = 4;
constexpr int kDown = 2;

// Limb angles in degrees from straight down, positive toward the right.
struct Pose {
  double left_arm, right_arm, left_leg, right_leg, lift;
};

constexpr Pose kPoses[kAcross * kDown] = {
    {-20, 20, -10, 10, 0}, {-100, 40, -20, 8, 0},  {-145, 145, -15, 15, -3},
    {-40, 100, -8, 20, 0}, {-90, 90, -30, 30, -4}, {-135, 135, -35, 35, -6},
    {-45, 45, -5, 5, -2},  {-170, 20, -10, 40, 0},
};

struct Colour {
  double r, g, b;
};

// Straight-alpha RGBA accumulator for one pixel.
struct Pixel {
  double r = 0, g = 0, b = 0, a = 0;
  void Over(Colour c, double alpha) {
    const double out = alpha + a * (1 - alpha);
    if (out <= 0) return;
    r = (c.r * alpha + r * a * (1 - alpha)) / out;
    g = (c.g * alpha + g * a * (1 - alpha)) / out;
    b = (c.b * alpha + b * a * (1 - alpha)) / out;
    a = out;
  }
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Coverage of a shape edge at distance `d` from a stroke of half width `half`.
double Coverage(double d, double half) { return std::clamp(half + 0.5 - d, 0.0, 1.0); }

Pixel Shade(const Pose& pose, double x, double y) {
  const Colour kShadow{0, 0, 0}, kBody{40, 60, 160}, kHead{230, 180, 140};
  Pixel p;
  // A soft shadow on the floor stays put while the figure jumps.
  const double ellipse = std::hypot((x - 16) / 9.0, (y - 45) / 2.0);
  p.Over(kShadow, 0.35 * std::clamp(1.5 - ellipse, 0.0, 1.0));

  const double neck = 16 + pose.lift, shoulder = 19 + pose.lift, hip = 30 + pose.lift;
  auto limb = [&](double from_y, double angle, double length) {
    const double rad = angle * std::numbers::pi / 180;
    return SegmentDistance(x, y, 16, from_y, 16 + std::sin(rad) * length,
                           from_y + std::cos(rad) * length);
  };
  double d = SegmentDistance(x, y, 16, neck, 16, hip);
  d = std::min({d, limb(shoulder, pose.left_arm, 11), limb(shoulder, pose.right_arm, 11),
                limb(hip, pose.left_leg, 14), limb(hip, pose.right_leg, 14)});
  p.Over(kBody, Coverage(d, 1.1));

  const double head = std::hypot(x - 16, y - (11 + pose.lift));
  p.Over(kHead, Coverage(head, 4.5));
  return p;
}

void DrawSheet(velmora::TPNGObject& image) {
  for (int y = 0; y < kCellHeight * kDown; ++y) {
    std::uint8_t* colour = image.ColourRow(y);
    std::uint8_t* alpha = image.AlphaRow(y);
    for (int x = 0; x < kCellWidth * kAcross; ++x) {
      const Pose& pose = kPoses[(y / kCellHeight) * kAcross + x / kCellWidth];
      // Sample at the pixel's centre, in cell coordinates.
      const Pixel p = Shade(pose, x % kCellWidth + 0.5, y % kCellHeight + 0.5);
      auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v)); };
      colour[3 * x] = byte(p.b);
      colour[3 * x + 1] = byte(p.g);
      colour[3 * x + 2] = byte(p.r);
      alpha[x] = byte(p.a * 255);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_example_sheet OUTPUT.png\n";
    return 2;
  }
  try {
    velmora::TPNGObject image;
    image.MakeBlank(6, 8, kCellWidth * kAcross, kCellHeight * kDown);
    DrawSheet(image);
    image.SetCompressionLevel(9);
    image.SavePngFile(argv[1]);
  } catch (const velmora::Failure& failure) {
    std::cerr << failure.Text() << '\n';
    return 1;
  }
  return 0;
}
