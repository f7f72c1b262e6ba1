#pragma once
// The fixed colour tables of the rendering depths below 24 bits, and the
// nearest-colour search (Euclidean RGB distance, ties to the lower index).
#include <cstdint>
#include <span>

namespace velmora {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 1 bit: black and white.
std::span<const Rgb> BlackWhiteTable();
// 4 bits: the 16 standard colours.
std::span<const Rgb> Standard16Table();
// 8 bits: the 256-colour halftone palette.
std::span<const Rgb> HalftoneTable();
// The table of a rendering depth (1, 4 or 8); empty for 24.
std::span<const Rgb> TableForDepth(int bits);

// Index of the table entry nearest to c.
int NearestIndex(std::span<const Rgb> table, Rgb c);
// The nearest entry itself; c unchanged when the table is empty.
Rgb Reduce(std::span<const Rgb> table, Rgb c);

}  // namespace velmora
