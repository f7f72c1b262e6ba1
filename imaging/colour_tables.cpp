#include "imaging/colour_tables.h"

#include <array>

namespace velmora {
namespace {

constexpr std::array<Rgb, 2> kBlackWhite{{{0, 0, 0}, {255, 255, 255}}};

constexpr std::array<Rgb, 16> kStandard16{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {192, 192, 192},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// The halftone palette, 256 entries:
//   0..15    the 16 standard colours, so a 4-bit picture keeps its colours at 8 bits;
//   16..231  the 6 x 6 x 6 colour cube of the levels 0, 51, 102, 153, 204, 255,
//            red slowest, blue fastest;
//   232..255 24 greys 5, 15, 25, ..., 235, none of which the entries above hold.
// The cube repeats the standard colours built from 0 and 255 (black, white, the
// primaries and their mixes); the nearest search returns the lower index for those.
constexpr std::array<Rgb, 256> MakeHalftone() {
  std::array<Rgb, 256> table{};
  std::size_t n = 0;
  for (const Rgb& c : kStandard16) table[n++] = c;
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        table[n++] = Rgb{static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                         static_cast<std::uint8_t>(51 * b)};
      }
    }
  }
  for (int i = 0; i < 24; ++i) {
    const auto level = static_cast<std::uint8_t>(5 + 10 * i);
    table[n++] = Rgb{level, level, level};
  }
  return table;
}

constexpr std::array<Rgb, 256> kHalftone = MakeHalftone();

}  // namespace

std::span<const Rgb> BlackWhiteTable() { return kBlackWhite; }
std::span<const Rgb> Standard16Table() { return kStandard16; }
std::span<const Rgb> HalftoneTable() { return kHalftone; }

std::span<const Rgb> TableForDepth(int bits) {
  switch (bits) {
    case 1:
      return BlackWhiteTable();
    case 4:
      return Standard16Table();
    case 8:
      return HalftoneTable();
    default:
      return {};
  }
}

int NearestIndex(std::span<const Rgb> table, Rgb c) {
  int best = -1;  // stays so only for an empty table
  int best_distance = -1;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int dr = int{table[i].r} - c.r;
    const int dg = int{table[i].g} - c.g;
    const int db = int{table[i].b} - c.b;
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly smaller only, so a tie keeps the lower index.
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<int>(i);
      best_distance = distance;
    }
  }
  return best;
}

Rgb Reduce(std::span<const Rgb> table, Rgb c) {
  if (table.empty()) return c;
  return table[static_cast<std::size_t>(NearestIndex(table, c))];
}

}  // namespace velmora
