/*
 * Turns one sheet position into colour and alpha, from the picture's own samples on an alpha sheet
 * and by key-colour comparison on the preview copy otherwise.
 */
#include "core/sheet_pixel.h"

#include <cstddef>

namespace velmora {

SheetPixel ReadSheetPixel(const BasePatternSheet& sheet, std::int32_t x, std::int32_t y) {
  const auto column = static_cast<std::size_t>(x);
  SheetPixel pixel;
  if (sheet.IsAlphaSheet()) {
    const TPNGObject& image = sheet.Image();
    const std::uint8_t* colour = image.ColourRow(y);
    if (image.Type() == ColourType::kGreyAlpha) {
      // Grey rows hold one byte per pixel, so the column is the index itself; colour rows hold
      // three, in B, G, R order.
      const std::uint8_t grey = colour[column];
      pixel.colour = Rgb{grey, grey, grey};
    } else {
      const std::uint8_t* bgr = colour + 3 * column;
      pixel.colour = Rgb{bgr[2], bgr[1], bgr[0]};
    }
    pixel.alpha = image.AlphaRow(y)[column];
    return pixel;
  }
  const std::uint8_t* bgr = sheet.PreviewRow(y) + 3 * column;
  pixel.colour = Rgb{bgr[2], bgr[1], bgr[0]};
  pixel.key_colour = IsKeyColour(bgr, sheet.KeyColour());
  pixel.alpha = pixel.key_colour ? 0 : 255;
  return pixel;
}

}  // namespace velmora
