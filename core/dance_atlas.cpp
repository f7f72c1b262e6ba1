#include "core/dance_atlas.h"

#include <filesystem>

#include "imaging/atomic_file.h"

namespace velmora {

std::optional<AtlasFormat> AtlasFormatNamed(std::string_view name) {
  if (name == "json") return AtlasFormat::kJson;
  if (name == "godot") return AtlasFormat::kGodot;
  return std::nullopt;
}

const char* AtlasFileName(AtlasFormat format) {
  return format == AtlasFormat::kGodot ? "dance.tres" : "dance.json";
}

AtlasRect FrameRect(const DanceAtlas& atlas, const AtlasLine& line, int slot) {
  return {slot * atlas.cell_width, line.band * atlas.cell_height, atlas.cell_width,
          atlas.cell_height};
}

void WriteDanceAtlas(AtlasFormat format, const std::string& folder, const DanceAtlas& atlas) {
  if (format == AtlasFormat::kNone) return;
  const std::string text =
      format == AtlasFormat::kGodot ? DanceGodotText(atlas) : DanceJsonText(atlas);
  const std::string path = (std::filesystem::path(folder) / AtlasFileName(format)).string();
  WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace velmora
