#include "core/frame_composer.h"

namespace velmora {

FrameComposer::FrameComposer(const BasePatternSheet& sheet, const CellGrid& grid, bool alpha_path)
    : sheet_(sheet), grid_(grid), alpha_path_(alpha_path) {}

void FrameComposer::Compose(std::int32_t frame, TPNGObject& into, SlotOrigin slot) {
  const CellOrigin cell = CellOfFrame(grid_, frame);
  if (alpha_path_) {
    CopyCellByAlpha(sheet_.Image(), grid_, cell, into, slot);
    return;
  }
  if (!key_) key_ = sheet_.KeyColour();
  CopyCellByKeyColour(sheet_, *key_, grid_, cell, into, slot);
}

}  // namespace velmora
