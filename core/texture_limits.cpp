/*
 * Builds the size notes by testing the sheet against each limit in ascending order, one line of
 * text per limit passed.
 */
#include "core/texture_limits.h"

namespace velmora {

std::string TextureLimitNotes(std::int64_t width, std::int64_t height, std::int64_t band_height) {
  std::string notes;
  for (const std::int64_t limit : kTextureLimits) {
    if (width <= limit && height <= limit) continue;
    const std::string size = std::to_string(limit);
    std::string note = "dance.png is " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, more than the " + size + " on a side that " +
                       (limit == kTextureLimits[0] ? "many GPUs (WebGL, phones)"
                                                   : "most desktop GPUs (and Godot)") +
                       " draw: ";
    // Width goes first: with both sides too large, fewer lines would not help, so the height goes
    // unmentioned.
    if (width > limit) {
      note += "its eight frames side by side are too wide; smaller cells fit.";
    } else {
      // Rounds down to whole bands: 8192 / 48 gives 170. A band height of 0 gives 0 lines, not a
      // division by zero.
      const std::int64_t lines = band_height > 0 ? limit / band_height : 0;
      note += "up to " + std::to_string(lines) + " editor lines fit under it.";
    }
    notes += (notes.empty() ? "" : "\n") + note;
  }
  return notes;
}

}  // namespace velmora
