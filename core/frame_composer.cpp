/*
 * Turns a frame index into a cell and copies it by one of three routes: the sheet's alpha, the
 * preview copy, or the exact colours when given.
 */
#include "core/frame_composer.h"

#include "core/exact_colours.h"

namespace velmora {

FrameComposer::FrameComposer(const BasePatternSheet& sheet, const CellGrid& grid, bool alpha_path,
                             const PreviewCopy* colours)
    : sheet_(sheet), grid_(grid), alpha_path_(alpha_path), colours_(colours) {}

void FrameComposer::Compose(std::int32_t frame, TPNGObject& into, SlotOrigin slot) {
  const CellOrigin cell = CellOfFrame(grid_, frame);
  if (alpha_path_) {
    CopyCellByAlpha(sheet_.Image(), grid_, cell, into, slot);
    return;
  }
  if (colours_ == nullptr) {
    if (!key_) key_ = sheet_.KeyColour();
    // Throws out_of_range as PreviewRow does when there is no preview copy.
    CopyCellByKeyColour(*sheet_.Preview(), *key_, grid_, cell, into, slot);
    return;
  }
  // The key must come from the same copy as the pixels, since a reduced preview may hold another
  // value for the same corner. It is then kept for all later frames.
  if (!key_) key_ = KeyColourOf(*colours_);
  CopyCellByKeyColour(*colours_, *key_, grid_, cell, into, slot);
}

}  // namespace velmora
