// dance.json: the TexturePacker JSON atlas layout that Phaser's load.atlas
// and PixiJS's Assets.load read without a converter: `frames` keyed by frame
// name, in slot order (PixiJS names its textures by these keys, so the
// array form of the layout would leave it with textures "0", "1" ... that
// no animation names), `animations` and `meta`. One frame, and one
// animation, per line of the file.
#include <nlohmann/json.hpp>

#include "core/atlas_names.h"
#include "core/dance_atlas.h"
#include "core/version.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;  // keeps the keys in the order written

constexpr char kEol[] = "\r\n";

Json Size(std::int64_t w, std::int64_t h) { return Json{{"w", w}, {"h", h}}; }

Json Frame(const std::string& name, const AtlasRect& rect) {
  return Json{
      {"filename", name},
      {"frame", {{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}}},
      {"rotated", false},
      {"trimmed", false},
      {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", rect.w}, {"h", rect.h}}},
      {"sourceSize", Size(rect.w, rect.h)},
  };
}

// The library writes every value, so every string is escaped by it. The
// names are valid UTF-8 already; replacing stays the rule all the same.
std::string Dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void WriteDanceJson(const DanceAtlas& atlas, const TextSink& out) {
  std::vector<std::string> line_names;
  for (const AtlasLine& line : atlas.lines) line_names.push_back(line.name);
  const std::vector<std::string> names = AtlasNames(line_names);
  const std::size_t n = atlas.lines.size();

  out(std::string("{") + kEol + "\t\"frames\": {" + kEol);
  for (std::size_t l = 0; l < n; ++l) {
    for (int slot = 0; slot < kFramesPerLine; ++slot) {
      const bool last = l + 1 == n && slot + 1 == kFramesPerLine;
      const std::string name = FrameName(names[l], slot);
      out("\t\t" + Dump(name) + ": " + Dump(Frame(name, FrameRect(atlas, atlas.lines[l], slot))) +
          (last ? "" : ",") + kEol);
    }
  }
  out(std::string("\t},") + kEol + "\t\"animations\": {" + kEol);
  for (std::size_t l = 0; l < n; ++l) {
    Json sequence = Json::array();
    for (int slot = 0; slot < kFramesPerLine; ++slot) sequence.push_back(FrameName(names[l], slot));
    out("\t\t" + Dump(names[l]) + ": " + Dump(sequence) + (l + 1 == n ? "" : ",") + kEol);
  }
  const Json meta{
      {"app", "Velmora Support Tool"},
      {"version", kVersion},
      {"image", kDanceImageName},
      {"format", "RGBA8888"},
      {"size", Size(atlas.sheet_width, atlas.sheet_height)},
      {"scale", "1"},
  };
  out(std::string("\t},") + kEol + "\t\"meta\": " + Dump(meta) + kEol + "}" + kEol);
}

}  // namespace velmora
