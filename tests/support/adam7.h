#pragma once
// The passes in which PNG lays out an image's pixels, for tests that write
// raw image data themselves: the seven Adam7 passes, or one pass of every pixel.
#include <cstdint>
#include <span>

namespace velmora::testing {

struct RawPass {
  std::uint32_t x0, y0, dx, dy;
  // Pixels of this pass across and down an image of width x height.
  std::uint32_t Width(std::uint32_t width) const {
    return width > x0 ? (width - x0 + dx - 1) / dx : 0;
  }
  std::uint32_t Height(std::uint32_t height) const {
    return height > y0 ? (height - y0 + dy - 1) / dy : 0;
  }
};

inline std::span<const RawPass> RawPasses(bool adam7) {
  static constexpr RawPass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr RawPass kPlain[] = {{0, 0, 1, 1}};
  if (adam7) return kAdam7;
  return kPlain;
}

}  // namespace velmora::testing
