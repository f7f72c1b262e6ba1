#include "core/dance_export.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "core/cell_grid.h"
#include "core/dance_cells.h"
#include "core/scenario_lines.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

constexpr std::int64_t kSlotsPerBand = 8;
constexpr std::int64_t kLargestPngSide = std::numeric_limits<std::int32_t>::max();

ExportOutcome Finish(const MessageSink& show, const std::string& message, ExportOutcome outcome) {
  show(message);
  return outcome;
}

ExportOutcome Finish(const MessageSink& show, const std::string& message,
                     ExportOutcome::Kind kind) {
  ExportOutcome outcome;
  outcome.kind = kind;
  return Finish(show, message, outcome);
}

ExportOutcome SyntaxError(const MessageSink& show, int line, std::string token, bool cell_outside) {
  ExportOutcome outcome;
  outcome.kind = ExportOutcome::Kind::kSyntaxError;
  outcome.line = line;
  outcome.token = std::move(token);
  outcome.cell_outside = cell_outside;
  return Finish(show, kScriptSyntaxError, outcome);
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
  const std::optional<CellCounts> counts = ReadCellCounts(inputs.count_h_text, inputs.count_v_text);
  if (!counts) return Finish(show, kWrongParameter, ExportOutcome::Kind::kWrongParameter);

  // Throws the no-header failure while no sheet is loaded.
  const bool alpha_path = sheet.IsAlphaSheet();

  const std::int64_t sheet_width = sheet.Width();
  const std::int64_t sheet_height = sheet.Height();
  // Counts above the sheet's size or below 0 leave no cell to copy.
  const std::optional<CellGrid> cut = CutIntoCells(*counts, sheet_width, sheet_height);
  if (!cut) return Finish(show, kWrongParameter, ExportOutcome::Kind::kWrongParameter);
  const CellGrid& grid = *cut;

  const std::vector<std::string>& lines = inputs.editor_lines;
  if (lines.empty()) {
    return Finish(show, kScenarioEmpty, ExportOutcome::Kind::kScenarioEmpty);
  }

  const std::int64_t dance_width = kSlotsPerBand * grid.cell_width;
  const std::int64_t dance_height = static_cast<std::int64_t>(lines.size()) * grid.cell_height;
  if (dance_width > kLargestPngSide || dance_height > kLargestPngSide) {
    throw Failure(png_messages::kOutOfMemory);
  }
  TPNGObject dance;
  dance.MakeBlank(6, 8, static_cast<std::int32_t>(dance_width),
                  static_cast<std::int32_t>(dance_height));

  // The key-colour path reads the preview copy, which may differ in size from
  // the sheet after a load that failed part of the way; a cell must fit both.
  const Bitmap* preview = sheet.Preview();
  const std::int64_t preview_width = preview ? preview->Width() : 0;
  const std::int64_t preview_height = preview ? preview->Height() : 0;
  std::optional<Rgb> key;

  DanceAtlas atlas;
  atlas.cell_width = grid.cell_width;
  atlas.cell_height = grid.cell_height;
  atlas.sheet_width = dance_width;
  atlas.sheet_height = dance_height;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const int line_number = static_cast<int>(l);
    const ScenarioLine parsed = ParseScenarioLine(lines[l]);
    if (parsed.kind == ScenarioLine::Kind::kNotScenarioLine) continue;
    if (parsed.kind == ScenarioLine::Kind::kSyntaxError) {
      return SyntaxError(show, line_number, SplitTokens(lines[l]).at(parsed.bad_token), false);
    }
    atlas.lines.push_back({parsed.name, static_cast<std::int64_t>(l)});
    const std::int64_t band_y = static_cast<std::int64_t>(l) * grid.cell_height;
    for (std::int64_t i = 0; i < kSlotsPerBand; ++i) {
      const CellOrigin cell = CellOfFrame(grid, parsed.frames[i]);
      const bool inside = CellInside(grid, cell, sheet_width, sheet_height) &&
                          (alpha_path || CellInside(grid, cell, preview_width, preview_height));
      if (!inside) {
        return SyntaxError(show, line_number, SplitTokens(lines[l]).at(i + 1), true);
      }
      const SlotOrigin slot{i * grid.cell_width, band_y};
      if (alpha_path) {
        CopyCellByAlpha(sheet.Image(), grid, cell, dance, slot);
      } else {
        if (!key) key = sheet.KeyColour();
        CopyCellByKeyColour(sheet, *key, grid, cell, dance, slot);
      }
    }
  }

  // Only now is the folder touched: the names, the picture, then the atlas
  // that describes the picture.
  const std::string names_bytes = NameListBytes(atlas.lines);
  WriteFileAtomically(InFolder(inputs.folder, "dance.txt"), names_bytes.data(), names_bytes.size());
  dance.SetCompressionLevel(9);
  dance.SavePngFile(InFolder(inputs.folder, kDanceImageName));
  WriteDanceAtlas(inputs.atlas, inputs.folder, atlas);
  return Finish(show, kDone, ExportOutcome::Kind::kDone);
}

}  // namespace velmora
