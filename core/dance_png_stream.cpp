/*
 * One band picture serves every editor line in turn: slots the new line leaves unused are zeroed,
 * its frames are composed into the others, and the rows go to the writer before the next line is
 * read. The count of filled slots carries over between lines, so the band must arrive blank and
 * nothing else may draw into it meanwhile.
 */
#include "core/dance_png_stream.h"

#include <cstdint>
#include <cstring>

#include "core/line_reading.h"
#include "imaging/png_band_writer.h"

namespace velmora {
namespace {

// Zeroes slots [from, to) of the band, where an earlier line's frames
// would otherwise show through.
void ClearSlots(TPNGObject& band, std::int64_t cell_width, std::size_t from, std::size_t to) {
  const auto x = static_cast<std::size_t>(cell_width) * from;
  const auto width = static_cast<std::size_t>(cell_width) * (to - from);
  for (std::int32_t r = 0; r < band.PictureHeight(); ++r) {
    // Colour rows hold three bytes a pixel and alpha rows one, so only the colour offset and
    // length are tripled.
    std::memset(band.ColourRow(r) + 3 * x, 0, 3 * width);
    std::memset(band.AlphaRow(r) + x, 0, width);
  }
}

}  // namespace

TPNGObject MakeDanceBand(const DancePlan& plan) {
  TPNGObject band;
  band.MakeBlank(6, 8, static_cast<std::int32_t>(plan.dance_width),
                 static_cast<std::int32_t>(plan.bounds.grid.cell_height));
  band.SetCompressionLevel(9);
  return band;
}

void WriteDancePng(AtomicFile& file, TPNGObject& band, const DancePlan& plan,
                   const std::vector<std::string>& lines, FrameComposer& composer,
                   Progress* progress) {
  const CellGrid& grid = plan.bounds.grid;
  const auto band_rows = static_cast<std::int32_t>(grid.cell_height);
  PngBandWriter png(file, band.Data(), static_cast<std::int32_t>(plan.dance_height), progress);
  std::size_t filled = 0;  // the slots holding frames
  for (const std::string& line : lines) {
    const LineReading reading = ReadEditorLine(line, plan.bounds);
    const std::size_t frames =
        reading.kind == LineReading::Kind::kScenarioLine ? reading.frames.size() : 0;
    // After a line of 8 frames, a line of 3 clears slots 3 to 7, and a skipped line clears all 8
    // so that its band is written blank.
    if (filled > frames) ClearSlots(band, grid.cell_width, frames, filled);
    filled = frames;
    for (std::size_t i = 0; i < frames; ++i) {
      composer.Compose(reading.frames[i], band,
                       SlotOrigin{static_cast<std::int64_t>(i) * grid.cell_width, 0});
    }
    png.WriteRows(band.Data(), band_rows);
  }
  png.Finish();
}

}  // namespace velmora
