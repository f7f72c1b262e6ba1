#pragma once
// The frames of one scenario line as images, each composed by the export's
// own composer (core/frame_composer.h): the pixels the line's band of
// dance.png will hold, slot by slot.
#include <QImage>
#include <cstdint>

#include "core/base_pattern_sheet.h"
#include "core/line_reading.h"

namespace velmora {

// The cell of `frame`, which must lie inside `bounds`, as a cell-sized image
// of straight (not premultiplied) RGBA: QImage::Format_ARGB32.
QImage ComposeLineFrame(const BasePatternSheet& sheet, const CellBounds& bounds,
                        std::int32_t frame);

}  // namespace velmora
