/*
 * Produces an atlas description as JSON or Godot text. WriteText hands the format's writer a sink,
 * which either gathers the pieces in a string or feeds them in blocks to an AtomicFile.
 */
#include "core/dance_atlas.h"

#include <filesystem>

#include "base/atomic_file.h"

namespace velmora {
namespace {

// For kNone nothing reaches the sink, so AtlasText returns an empty string.
void WriteText(AtlasFormat format, const DanceAtlas& atlas, const TextSink& out) {
  if (format == AtlasFormat::kGodot) {
    WriteDanceGodot(atlas, out);
  } else if (format == AtlasFormat::kJson) {
    WriteDanceJson(atlas, out);
  }
}

}  // namespace

std::optional<AtlasFormat> AtlasFormatNamed(std::string_view name) {
  if (name == "json") return AtlasFormat::kJson;
  if (name == "godot") return AtlasFormat::kGodot;
  return std::nullopt;
}

const char* AtlasFileName(AtlasFormat format) {
  return format == AtlasFormat::kGodot ? "dance.tres" : "dance.json";
}

AtlasRect FrameRect(const DanceAtlas& atlas, const AtlasLine& line, int slot) {
  // Slots run across and bands down: with 32 × 48 cells, slot 3 of band 2 starts at (96, 96).
  return {slot * atlas.cell_width, line.band * atlas.cell_height, atlas.cell_width,
          atlas.cell_height};
}

std::string AtlasText(AtlasFormat format, const DanceAtlas& atlas) {
  std::string text;
  WriteText(format, atlas, [&text](std::string_view piece) { text += piece; });
  return text;
}

void WriteDanceAtlas(AtlasFormat format, const std::string& folder, const DanceAtlas& atlas,
                     const FileWriteOptions& writing) {
  // Leaves before a file is opened, as AtlasFileName would answer dance.json for kNone.
  if (format == AtlasFormat::kNone) return;
  AtomicFile file((std::filesystem::path(folder) / AtlasFileName(format)).string(), writing);
  // Written in blocks of about this size, so the file's text is never held whole.
  constexpr std::size_t kBlock = 1 << 16;
  std::string block;
  WriteText(format, atlas, [&](std::string_view piece) {
    block += piece;
    if (block.size() >= kBlock) {
      file.Write(block.data(), block.size());
      block.clear();
    }
  });
  // Writes the remainder that never filled a block; it has to precede Commit.
  file.Write(block.data(), block.size());
  file.Commit();
}

}  // namespace velmora
