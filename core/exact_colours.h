#pragma once
// Palette sheets and grey sheets of 1, 2 or 4 bits without partial
// transparency have their preview copy drawn in a reduced colour table
// (halftone, the 16 standard colours, black and white), and the key-colour
// path copies those reduced colours. On request the export draws such a
// sheet once more at 24 bits and copies its decoded colours instead.
#include <memory>
#include <optional>
#include <string>

#include "core/base_pattern_sheet.h"
#include "imaging/colour_tables.h"
#include "imaging/tpng_object_preview.h"

namespace velmora {

// Whether the export takes the sheet's colours from a reduced preview copy:
// a loaded sheet without alpha rows whose preview is drawn below 24 bits.
bool ExportReducesColours(const BasePatternSheet& sheet);

// In words, for the hint line: "palette sheet: the export reduces its colours
// to 256 halftone colours"; nothing when the export keeps them.
std::optional<std::string> ReducedColoursNote(const BasePatternSheet& sheet);

// The sheet drawn onto white at 24 bits, its colours as decoded (gamma
// applied), for the key-colour path, its rows drawn as they are read;
// nothing when the preview copy already holds them. Throws what drawing the
// preview throws.
std::unique_ptr<PreviewCopy> ExactColourCopy(const BasePatternSheet& sheet);

// A copy's top-left pixel, its key colour; throws std::out_of_range for an
// empty copy.
Rgb KeyColourOf(const PreviewCopy& colours);

}  // namespace velmora
