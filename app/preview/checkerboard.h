#pragma once
// The checkerboard that shows behind transparent pixels, in the player, the
// workbench's sheet view and its strip alike.
#include <QBrush>

namespace velmora {

QBrush Checkerboard();

}  // namespace velmora
