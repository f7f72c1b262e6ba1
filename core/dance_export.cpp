#include "core/dance_export.h"

#include <cstdint>
#include <filesystem>
#include <memory>

#include "base/atomic_file.h"
#include "core/dance_plan.h"
#include "core/exact_colours.h"
#include "core/frame_composer.h"
#include "core/line_reading.h"
#include "core/scenario_lines.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

ExportOutcome Finish(const MessageSink& show, ExportOutcome outcome) {
  show(MessageOf(outcome.kind));
  return outcome;
}

std::string InFolder(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

// Each name followed by CR LF; no names, no bytes.
std::string NameListBytes(const std::vector<AtlasLine>& lines) {
  std::string bytes;
  for (const AtlasLine& line : lines) {
    bytes += line.name;
    bytes += kLineBreak;
  }
  return bytes;
}

}  // namespace

ExportOutcome ExportDance(const ExportInputs& inputs, const BasePatternSheet& sheet,
                          const MessageSink& show) {
  const std::vector<std::string>& lines = inputs.editor_lines;
  const DancePlan plan =
      PlanDance(inputs.count_h_text, inputs.count_v_text, lines.size(), sheet, inputs.spacing);
  if (plan.end) return Finish(show, *plan.end);
  const CellGrid& grid = plan.bounds.grid;

  TPNGObject dance;
  dance.MakeBlank(6, 8, static_cast<std::int32_t>(plan.dance_width),
                  static_cast<std::int32_t>(plan.dance_height));
  // Asked for, a reduced sheet's decoded colours, drawn once for the export.
  const std::unique_ptr<Bitmap> exact =
      inputs.exact_colours && !plan.alpha_path ? ExactColourCopy(sheet) : nullptr;
  FrameComposer composer(sheet, grid, plan.alpha_path, exact.get());

  DanceAtlas atlas;
  atlas.cell_width = grid.cell_width;
  atlas.cell_height = grid.cell_height;
  atlas.sheet_width = plan.dance_width;
  atlas.sheet_height = plan.dance_height;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    // The same reading as the window's live check and velmora-export --check.
    const LineReading reading = ReadEditorLine(lines[l], plan.bounds);
    if (reading.kind == LineReading::Kind::kSkipped) continue;
    if (reading.kind == LineReading::Kind::kSyntaxError) {
      return Finish(show, SyntaxErrorAt(l, reading, &plan.bounds));
    }
    atlas.lines.push_back({reading.Name(), static_cast<std::int64_t>(l)});
    const std::int64_t band_y = static_cast<std::int64_t>(l) * grid.cell_height;
    for (std::size_t i = 0; i < reading.frames.size(); ++i) {
      const SlotOrigin slot{static_cast<std::int64_t>(i) * grid.cell_width, band_y};
      composer.Compose(reading.frames[i], dance, slot);
    }
  }

  // Only now is the folder touched: the names, the picture, then the atlas
  // that describes the picture.
  const std::string names_bytes = NameListBytes(atlas.lines);
  WriteFileAtomically(InFolder(inputs.folder, "dance.txt"), names_bytes.data(), names_bytes.size());
  dance.SetCompressionLevel(9);
  dance.SavePngFile(InFolder(inputs.folder, kDanceImageName));
  WriteDanceAtlas(inputs.atlas, inputs.folder, atlas);
  return Finish(show, ExportOutcome{});
}

}  // namespace velmora
