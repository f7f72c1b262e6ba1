// dance.json in two layouts, both the TexturePacker JSON hash that Phaser's
// load.atlas and PixiJS's Assets.load read without a converter, one frame
// and one animation per line of the file, every frame with its `duration`
// in milliseconds:
// - json: `frames` keyed by frame name ("walk/0"), in slot order (PixiJS
//   names its textures by these keys, so the array form of the layout would
//   leave it with textures "0", "1" ... that no animation names);
// - aseprite: `frames` keyed by frame index ("0" ... "N-1"), as Aseprite
//   writes them, with `meta.frameTags` (one per line, numeric from and to):
//   Phaser's createFromAseprite finds a tag's frames by these keys, and
//   PixiJS's `animations` map names them too.
#include <nlohmann/json.hpp>

#include "core/atlas_names.h"
#include "core/dance_atlas.h"
#include "core/version.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;  // keeps the keys in the order written

constexpr char kEol[] = "\r\n";

Json Size(std::int64_t w, std::int64_t h) { return Json{{"w", w}, {"h", h}}; }

Json Frame(const std::string& name, const AtlasRect& rect, int duration_ms) {
  return Json{
      {"filename", name},
      {"frame", {{"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}}},
      {"rotated", false},
      {"trimmed", false},
      {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", rect.w}, {"h", rect.h}}},
      {"sourceSize", Size(rect.w, rect.h)},
      {"duration", duration_ms},
  };
}

// The library writes every value, so every string is escaped by it. The
// names are valid UTF-8 already; replacing stays the rule all the same.
std::string Dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void WriteJsonLayout(const DanceAtlas& atlas, bool keyed_by_index, const TextSink& out) {
  const std::vector<std::string> names = AtlasNames(atlas.lines, atlas.prefix);
  const std::size_t n = atlas.lines.size();
  const int duration = FrameDurationMs(atlas.fps);
  const auto frame_key = [&](std::size_t line, int slot) {
    return keyed_by_index ? std::to_string(line * kFramesPerLine + slot)
                          : FrameName(names[line], slot);
  };

  out(std::string("{") + kEol + "\t\"frames\": {" + kEol);
  for (std::size_t l = 0; l < n; ++l) {
    for (int slot = 0; slot < kFramesPerLine; ++slot) {
      const bool last = l + 1 == n && slot + 1 == kFramesPerLine;
      const std::string key = frame_key(l, slot);
      out("\t\t" + Dump(key) + ": " +
          Dump(Frame(key, FrameRect(atlas, atlas.lines[l], slot), duration)) + (last ? "" : ",") +
          kEol);
    }
  }
  out(std::string("\t},") + kEol + "\t\"animations\": {" + kEol);
  for (std::size_t l = 0; l < n; ++l) {
    Json sequence = Json::array();
    for (int slot = 0; slot < kFramesPerLine; ++slot) sequence.push_back(frame_key(l, slot));
    out("\t\t" + Dump(names[l]) + ": " + Dump(sequence) + (l + 1 == n ? "" : ",") + kEol);
  }
  Json meta{
      {"app", "Velmora Support Tool"},
      {"version", kVersion},
      {"image", kDanceImageName},
      {"format", "RGBA8888"},
      {"size", Size(atlas.sheet_width, atlas.sheet_height)},
      {"scale", "1"},
  };
  if (!keyed_by_index) {
    out(std::string("\t},") + kEol + "\t\"meta\": " + Dump(meta) + kEol + "}" + kEol);
    return;
  }
  // The tags one per line of the file: an atlas of many lines is written
  // in pieces.
  const std::string head = Dump(meta);
  out(std::string("\t},") + kEol + "\t\"meta\": " + head.substr(0, head.size() - 1) +
      ",\"frameTags\":[" + kEol);
  for (std::size_t l = 0; l < n; ++l) {
    const std::size_t from = l * kFramesPerLine;
    const Json tag{{"name", names[l]},
                   {"from", from},
                   {"to", from + kFramesPerLine - 1},
                   {"direction", "forward"}};
    out("\t\t" + Dump(tag) + (l + 1 == n ? "" : ",") + kEol);
  }
  out(std::string("\t]}") + kEol + "}" + kEol);
}

}  // namespace

void WriteDanceJson(const DanceAtlas& atlas, const TextSink& out) {
  WriteJsonLayout(atlas, false, out);
}

void WriteDanceAseprite(const DanceAtlas& atlas, const TextSink& out) {
  WriteJsonLayout(atlas, true, out);
}

}  // namespace velmora
