#pragma once
// The preview's zoom factors: whole numbers from 1 to 16, so that every
// picture pixel covers the same square of device pixels.
#include <array>

namespace velmora {

inline constexpr std::array<int, 8> kZoomSteps = {1, 2, 3, 4, 6, 8, 12, 16};
inline constexpr int kLeastZoom = kZoomSteps.front();
inline constexpr int kMostZoom = kZoomSteps.back();

// The next step above or below `zoom` (any factor, not only a step), kept
// within 1 to 16.
int ZoomInFrom(int zoom);
int ZoomOutFrom(int zoom);

}  // namespace velmora
