/*
 * Composes a single cell into a blank slot of its own, then interleaves the slot's separate colour
 * and alpha rows into one QImage. The slot is exactly one cell in size, hence the origin of 0, 0.
 */
#include "app/player/line_frames.h"

#include "core/frame_composer.h"
#include "imaging/tpng_object.h"

namespace velmora {

QImage ComposeLineFrame(const BasePatternSheet& sheet, const CellBounds& bounds,
                        std::int32_t frame) {
  const CellGrid& grid = bounds.grid;
  const auto width = static_cast<std::int32_t>(grid.cell_width);
  const auto height = static_cast<std::int32_t>(grid.cell_height);
  // One slot of a dance sheet, composed as the export composes its slots.
  TPNGObject slot;
  slot.MakeBlank(6, 8, width, height);
  FrameComposer composer(sheet, grid, sheet.IsAlphaSheet());
  composer.Compose(frame, slot, SlotOrigin{0, 0});

  QImage image(width, height, QImage::Format_ARGB32);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* bgr = slot.ColourRow(y);
    const std::uint8_t* alpha = slot.AlphaRow(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (std::int32_t x = 0; x < width; ++x) {
      // Colour rows hold three bytes a pixel, blue first, while qRgba takes red first: pixel 2
      // reads bytes 8, 7 and 6.
      out[x] = qRgba(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x], alpha[x]);
    }
  }
  return image;
}

}  // namespace velmora
