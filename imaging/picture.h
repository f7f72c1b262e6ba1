#pragma once
// What a PNG image component holds: the header facts, the palette and
// transparency chunks as read, the gamma table, and the colour and alpha rows
// in the layout the rest of the program reads (see TPNGObject).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/memory_budget.h"
#include "imaging/colour_tables.h"
#include "imaging/png_format.h"
#include "imaging/zeroed_buffer.h"

namespace velmora {

enum class ColourType : std::uint8_t {
  kGrey = 0,
  kRgb = 2,
  kPalette = 3,
  kGreyAlpha = 4,
  kRgbAlpha = 6,
};

enum class Transparency : std::uint8_t { kNone, kBit, kPartial };

// The identity gamma table.
constexpr std::array<std::uint8_t, 256> IdentityGamma() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  return table;
}

struct Picture {
  // False while empty: no header accepted, no rows.
  bool has_header = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  ColourType colour_type = ColourType::kGrey;
  int bit_depth = 8;
  bool interlaced = false;

  // The gamma table in force when the image data were read (identity unless
  // a gAMA chunk came before them): it made the colour samples and gives the
  // grey levels. A gAMA chunk after the image data changes neither.
  std::array<std::uint8_t, 256> gamma = IdentityGamma();
  // PLTE entries with the gamma table applied when they were read.
  std::vector<Rgb> palette;
  // The tRNS chunk's bytes as stored; has_trns tells whether it was present.
  // trns_gamma is the table in force when they were read, which gives the
  // transparent colour of grey and RGB pictures.
  bool has_trns = false;
  std::vector<std::uint8_t> trns;
  std::array<std::uint8_t, 256> trns_gamma = IdentityGamma();

  // Colour rows: colour_stride bytes each (a multiple of 4), height rows.
  std::size_t colour_stride = 0;
  ZeroedBuffer colour;
  // Alpha rows (grey with alpha and RGB with alpha only): width bytes each.
  ZeroedBuffer alpha;

  // Deflate level for the next save (0 to 9).
  int compression_level = 7;
  // What the rows are checked against before they are allocated.
  MemoryBudget memory;

  bool HasAlphaRows() const {
    return colour_type == ColourType::kGreyAlpha || colour_type == ColourType::kRgbAlpha;
  }
};

// The gamma table of a gAMA value g (file gamma x 100000); identity for g == 0.
std::array<std::uint8_t, 256> GammaTableFor(std::uint32_t g);

// Bits per pixel of a colour row for a colour type and bit depth (the stored
// layout, e.g. 4 for grey and palette of depth 2, 24 for RGB of depth 16).
int ColourRowBitsPerPixel(ColourType type, int bit_depth);
// Bytes of one colour row of `width` pixels, padded to a multiple of 4.
std::size_t ColourStride(ColourType type, int bit_depth, std::size_t width);

// The sizes of the rows a picture of its size and kind holds: the colour
// rows' stride and bytes, and the alpha rows' bytes (0 for kinds without
// alpha); all 0 for a width or height below 1. Throws
// Failure("メモリが足りません") where they do not fit size_t.
struct RowsSize {
  std::size_t stride = 0, colour = 0, alpha = 0;
};
RowsSize RowsSizeOf(const Picture& picture);

// Gives a picture whose size and kind are set zeroed colour rows, and alpha
// rows for the kinds with alpha; none for a width or height below 1. `writes`
// says how the rows will first be written (with kEveryByteInOrder the rows
// are zero only where ZeroFrom clears them or the writer writes zeros). Throws
// Failure("メモリが足りません") when the rows are more than the memory the process can get, or
// cannot be had.
void AllocateRows(Picture& picture, FirstWrites writes);

}  // namespace velmora
