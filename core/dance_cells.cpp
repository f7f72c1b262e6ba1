/*
 * Copies one grid cell, row by row, into a slot of the dance picture, filling its three-byte
 * colour rows and its separate one-byte alpha rows. The two paths differ in where alpha comes
 * from: one carries over the sheet's own, the other derives it by comparing each pixel with a key
 * colour. Columns go unchecked here, so cell and slot must fit their pictures.
 */
#include "core/dance_cells.h"

#include <cstddef>
#include <cstring>

#include "core/sheet_pixel.h"

namespace velmora {
namespace {

std::int32_t Row(std::int64_t y) { return static_cast<std::int32_t>(y); }

}  // namespace

void CopyCellByAlpha(const TPNGObject& sheet, const CellGrid& grid, CellOrigin cell,
                     TPNGObject& dance, SlotOrigin slot) {
  const auto w = static_cast<std::size_t>(grid.cell_width);
  const auto src_x = static_cast<std::size_t>(cell.x);
  const auto dst_x = static_cast<std::size_t>(slot.x);
  const bool grey = sheet.Type() == ColourType::kGreyAlpha;
  for (std::int64_t k = 0; k < grid.cell_height; ++k) {
    const std::uint8_t* src_colour = sheet.ColourRow(Row(cell.y + k));
    const std::uint8_t* src_alpha = sheet.AlphaRow(Row(cell.y + k));
    // Colour offsets count three bytes a pixel and alpha offsets one: a slot at x 64 starts at
    // colour byte 192 but alpha byte 64.
    std::uint8_t* dst_colour = dance.ColourRow(Row(slot.y + k)) + dst_x * 3;
    std::uint8_t* dst_alpha = dance.AlphaRow(Row(slot.y + k));
    if (grey) {
      // One grey byte per pixel: it becomes blue, green and red alike.
      const std::uint8_t* g = src_colour + src_x;
      for (std::size_t j = 0; j < w; ++j) {
        dst_colour[3 * j] = dst_colour[3 * j + 1] = dst_colour[3 * j + 2] = g[j];
      }
    } else {
      std::memcpy(dst_colour, src_colour + src_x * 3, w * 3);
    }
    std::memcpy(dst_alpha + dst_x, src_alpha + src_x, w);
  }
}

void CopyCellByKeyColour(const PreviewCopy& colours, Rgb key, const CellGrid& grid, CellOrigin cell,
                         TPNGObject& dance, SlotOrigin slot) {
  const auto w = static_cast<std::size_t>(grid.cell_width);
  const auto src_x = static_cast<std::size_t>(cell.x);
  const auto dst_x = static_cast<std::size_t>(slot.x);
  for (std::int64_t k = 0; k < grid.cell_height; ++k) {
    const std::uint8_t* src = colours.Row(Row(cell.y + k)) + src_x * 3;
    std::uint8_t* dst_colour = dance.ColourRow(Row(slot.y + k)) + dst_x * 3;
    std::uint8_t* dst_alpha = dance.AlphaRow(Row(slot.y + k)) + dst_x;
    std::memcpy(dst_colour, src, w * 3);
    // Preview pixels are B, G, R; only an exact match of all three is clear.
    for (std::size_t j = 0; j < w; ++j) {
      // The result is fully clear or fully opaque, nothing between, and a clear pixel still keeps
      // the key colour in its colour bytes.
      dst_alpha[j] = IsKeyColour(src + 3 * j, key) ? 0 : 255;
    }
  }
}

}  // namespace velmora
