#include "core/dance_export.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <system_error>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "base/file_paths.h"
#include "base/folder_lock.h"
#include "base/memory_budget.h"
#include "core/dance_plan.h"
#include "core/dance_png_stream.h"
#include "core/done_details.h"
#include "core/exact_colours.h"
#include "core/frame_composer.h"
#include "core/line_reading.h"
#include "core/scenario_lines.h"
#include "core/texture_limits.h"
#include "imaging/picture.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "imaging/zeroed_buffer.h"

namespace velmora {
namespace {

ExportOutcome Finish(const MessageSink& show, ExportOutcome outcome) {
  show(MessageOf(outcome.kind));
  return outcome;
}

std::string InFolder(const std::string& folder, const char* name) {
  return PathInFolder(folder, name);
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

// The atlas files in the folder that this export does not write: left as
// they are, they describe an earlier dance.png.
std::vector<std::string> OtherAtlases(const ExportInputs& inputs) {
  std::vector<std::string> others;
  for (const AtlasFormat format : {AtlasFormat::kJson, AtlasFormat::kGodot}) {
    const char* name = AtlasFileName(format);
    if (inputs.atlas != AtlasFormat::kNone && name == std::string(AtlasFileName(inputs.atlas))) {
      continue;
    }
    std::error_code ec;
    if (std::filesystem::exists(FileSystemPath(InFolder(inputs.folder, name)), ec))
      others.push_back(name);
  }
  return others;
}

// Writes every file of the dance set to a temporary file first and renames
// them into place only once all are written, under the folder's lock: a
// failure before the renames leaves the folder as it was, and two exports
// into one folder never mix their files. Returns the atlas files of an
// earlier export left in the folder.
std::vector<std::string> WriteDanceFiles(const ExportInputs& inputs, const DanceAtlas& atlas,
                                         const std::function<void(AtomicFile&)>& write_png) {
  FolderLock lock(inputs.folder);
  std::vector<std::unique_ptr<AtomicFile>> files;
  const auto open = [&](const char* name) -> AtomicFile& {
    files.push_back(std::make_unique<AtomicFile>(InFolder(inputs.folder, name), inputs.writing));
    return *files.back();
  };
  const std::string names_bytes = NameListBytes(atlas.lines);
  open("dance.txt").Write(names_bytes.data(), names_bytes.size());
  write_png(open(kDanceImageName));
  if (inputs.atlas != AtlasFormat::kNone) {
    WriteDanceAtlas(inputs.atlas, atlas, open(AtlasFileName(inputs.atlas)));
  }
  for (const auto& file : files) file->Finish();

  std::vector<std::string> left;
  for (const std::string& other : OtherAtlases(inputs)) {
    const std::string path = InFolder(inputs.folder, other.c_str());
    if (inputs.remove_other_atlases) {
      std::error_code ec;
      std::filesystem::remove(FileSystemPath(path), ec);
      if (ec) throw Failure(CreateFailureText(path, ec.value()));
    } else {
      left.push_back(other);
    }
  }
  for (const auto& file : files) file->Publish();
  return left;
}

// What the export did that the user may not expect (the atlas files it
// left are added once the set is written).
DoneFacts FactsOf(const BasePatternSheet& sheet, const DancePlan& plan,
                  std::vector<std::size_t> skipped) {
  DoneFacts facts;
  facts.skipped_lines = std::move(skipped);
  const SheetCells cover = CoverSheet(plan.bounds.grid, sheet.Width(), sheet.Height());
  facts.right_band = cover.right_band;
  facts.bottom_band = cover.bottom_band;
  if (!plan.alpha_path && sheet.Image().RenderDepth() < 24) {
    facts.reduced_depth = sheet.Image().RenderDepth();
    facts.palette_sheet = sheet.Image().Type() == ColourType::kPalette;
  }
  return facts;
}

// Reading the lines is quick beside composing and compressing dance.png.
constexpr double kReadingShare = 0.05;
constexpr double kWritingShare = 0.98;  // the rest: the files put in place

// The dance sheet's rows as a picture holds them: colour rows padded to 4
// bytes, and alpha rows.
std::uint64_t DanceRowBytes(const DancePlan& plan) {
  const auto width = static_cast<std::size_t>(plan.dance_width);
  const auto height = static_cast<std::size_t>(plan.dance_height);
  const std::size_t colour = CheckedMul(ColourStride(ColourType::kRgbAlpha, 8, width), height);
  return CheckedAdd(colour, CheckedMul(width, height));
}

}  // namespace

ExportOutcome ExportDance(const ExportInputs& inputs, const BasePatternSheet& sheet,
                          const MessageSink& show, Progress* progress) {
  const std::vector<std::string>& lines = inputs.editor_lines;
  const DancePlan plan =
      PlanDance(inputs.count_h_text, inputs.count_v_text, lines.size(), sheet, inputs.spacing);
  if (plan.end) return Finish(show, *plan.end);
  const CellGrid& grid = plan.bounds.grid;

  // dance.png is streamed a band at a time, but a dance sheet the memory
  // could not hold whole is refused at once with the out-of-memory text, as
  // it always was: counts or a scenario that large are a mistake, better
  // told now than after gigabytes written.
  CheckMemoryFor(DanceRowBytes(plan), png_messages::kOutOfMemory);
  TPNGObject band = MakeDanceBand(plan);
  // Asked for, a reduced sheet's decoded colours, drawn once for the export.
  const std::unique_ptr<PreviewCopy> exact =
      inputs.exact_colours && !plan.alpha_path ? ExactColourCopy(sheet) : nullptr;
  FrameComposer composer(sheet, grid, plan.alpha_path, exact.get());

  DanceAtlas atlas;
  atlas.cell_width = grid.cell_width;
  atlas.cell_height = grid.cell_height;
  atlas.sheet_width = plan.dance_width;
  atlas.sheet_height = plan.dance_height;
  atlas.fps = inputs.fps;
  atlas.prefix = inputs.atlas_prefix;
  std::vector<std::size_t> skipped;
  // At most one name per editor line: the room for them is asked for first,
  // so a scenario of very many lines fails with a message, not a kill.
  CheckMemoryFor(lines.size() * sizeof(AtlasLine), kOutOfMemoryText);
  atlas.lines.reserve(lines.size());
  // Every line is read before any file is opened: a syntax error ends the
  // export with the folder as it was.
  ProgressPart reading(progress, 0, kReadingShare);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    reading.Advance(static_cast<std::int64_t>(l), static_cast<std::int64_t>(lines.size()));
    // The same reading as the window's live check and velmora-export --check.
    const LineReading line = ReadEditorLine(lines[l], plan.bounds);
    if (line.kind == LineReading::Kind::kSkipped) {
      skipped.push_back(l);
      continue;
    }
    if (line.kind == LineReading::Kind::kSyntaxError) {
      return Finish(show, SyntaxErrorAt(l, line, &plan.bounds));
    }
    atlas.lines.push_back({line.Name(), static_cast<std::int64_t>(l)});
  }

  ExportOutcome done;
  DoneFacts facts = FactsOf(sheet, plan, std::move(skipped));
  ProgressPart writing(progress, kReadingShare, kWritingShare);
  facts.stale_atlas_files = WriteDanceFiles(inputs, atlas, [&](AtomicFile& file) {
    WriteDancePng(file, band, plan, lines, composer, &writing);
  });
  ProgressPart(progress, kWritingShare, 1).Advance(1.0);
  done.done_details = DoneDetails(facts);
  // A dance.png past what engines' textures take, and how many lines fit.
  std::istringstream limits(
      TextureLimitNotes(plan.dance_width, plan.dance_height, grid.cell_height));
  for (std::string line; std::getline(limits, line);) done.done_details.push_back(line);
  return Finish(show, done);
}

}  // namespace velmora
