/*
 * Tells whether a sheet's preview has lost colours, says so in words, and draws the exact copy
 * that can replace it. The note and the copy both rest on ExportReducesColours, so they appear for
 * the same sheets.
 */
#include "core/exact_colours.h"

#include <stdexcept>

namespace velmora {

bool ExportReducesColours(const BasePatternSheet& sheet) {
  if (!sheet.Image().HasHeader() || sheet.IsAlphaSheet()) return false;
  return sheet.Image().ReducesColours();
}

std::optional<std::string> ReducedColoursNote(const BasePatternSheet& sheet) {
  if (!ExportReducesColours(sheet)) return std::nullopt;
  const TPNGObject& image = sheet.Image();
  const std::string kind = image.Type() == ColourType::kPalette
                               ? "palette sheet"
                               : "grey sheet of " + std::to_string(image.BitDepth()) +
                                     (image.BitDepth() == 1 ? " bit" : " bits");
  switch (image.RenderDepth()) {
    case 1:
      return kind + ": the export reduces its colours to black and white";
    case 4:
      return kind + ": the export reduces its colours to the 16 standard colours";
    default:
      return kind + ": the export reduces its colours to 256 halftone colours";
  }
}

std::unique_ptr<PreviewCopy> ExactColourCopy(const BasePatternSheet& sheet) {
  if (!ExportReducesColours(sheet)) return nullptr;
  // Each call draws the sheet anew, and the caller owns the result; it must outlive a
  // FrameComposer that is given it.
  return std::make_unique<PreviewCopy>(sheet.Image(), PreviewCopy::Colours::kExact);
}

Rgb KeyColourOf(const PreviewCopy& colours) {
  const std::uint8_t* p = colours.Row(0);
  if (colours.Width() < 1) throw std::out_of_range("the copy has no columns");
  // Rows store blue, green, red, so the bytes are turned round: 10, 20, 30 become red 30, green
  // 20, blue 10.
  return Rgb{p[2], p[1], p[0]};
}

}  // namespace velmora
