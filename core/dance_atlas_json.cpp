// dance.json: the JSON-array atlas layout (frames, animations, meta) that
// Phaser's load.atlas and PixiJS's Assets load without a converter.
#include <nlohmann/json.hpp>

#include "core/atlas_names.h"
#include "core/dance_atlas.h"
#include "core/version.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;  // keeps the keys in the order written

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

}  // namespace

std::string DanceJsonText(const DanceAtlas& atlas) {
  std::vector<std::string> line_names;
  for (const AtlasLine& line : atlas.lines) line_names.push_back(line.name);
  const std::vector<std::string> names = AtlasNames(line_names);

  Json frames = Json::array();
  Json animations = Json::object();
  for (std::size_t l = 0; l < atlas.lines.size(); ++l) {
    Json sequence = Json::array();
    for (int slot = 0; slot < kFramesPerLine; ++slot) {
      const std::string frame_name = FrameName(names[l], slot);
      frames.push_back(Frame(frame_name, FrameRect(atlas, atlas.lines[l], slot)));
      sequence.push_back(frame_name);
    }
    animations[names[l]] = std::move(sequence);
  }
  const Json document{
      {"frames", std::move(frames)},
      {"animations", std::move(animations)},
      {"meta",
       {{"app", "Velmora Support Tool"},
        {"version", kVersion},
        {"image", kDanceImageName},
        {"format", "RGBA8888"},
        {"size", Size(atlas.sheet_width, atlas.sheet_height)},
        {"scale", "1"}}},
  };

  // The names are valid UTF-8 by now; a raw line break never occurs inside a
  // JSON string, so every one the layout holds can become CR LF.
  const std::string text = document.dump(1, '\t');
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 8 + 2);
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  crlf += "\r\n";
  return crlf;
}

}  // namespace velmora
