#pragma once
// One pixel of the base pattern sheet as the export takes it into dance.png.
#include <cstdint>

#include "core/base_pattern_sheet.h"
#include "imaging/colour_tables.h"

namespace velmora {

// Whether preview copy bytes B, G, R are exactly the key colour: no tolerance.
inline bool IsKeyColour(const std::uint8_t* bgr, Rgb key) {
  return bgr[0] == key.b && bgr[1] == key.g && bgr[2] == key.r;
}

struct SheetPixel {
  Rgb colour;
  std::uint8_t alpha = 255;
  bool key_colour = false;  // the key-colour path found the key colour here
};

// An alpha sheet gives its colour and alpha samples (a grey sample stands for
// all three colours); any other sheet gives the preview copy's colour, with
// alpha 0 when it is exactly the key colour and 255 elsewhere. The sheet must
// be loaded and (x, y) inside it.
SheetPixel ReadSheetPixel(const BasePatternSheet& sheet, std::int32_t x, std::int32_t y);

}  // namespace velmora
