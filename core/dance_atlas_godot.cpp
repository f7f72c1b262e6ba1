// dance.tres: a Godot 4 SpriteFrames resource. One animation per scenario
// line, eight AtlasTexture regions of dance.png each, at the atlas's frames
// a second.
// dance.png is named relative to the resource, so the pair can be copied
// into any folder of a Godot project together.
#include <cstdio>
#include <string>

#include "core/atlas_names.h"
#include "core/dance_atlas.h"

namespace velmora {
namespace {

constexpr char kEol[] = "\r\n";

// A Godot string literal: quotes and backslashes escaped as Godot writes
// them, control characters as \uXXXX, which its parser reads back.
std::string GodotString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string RegionId(std::size_t line, int slot) {
  return "\"frame_" + std::to_string(line) + "_" + std::to_string(slot) + "\"";
}

}  // namespace

void WriteDanceGodot(const DanceAtlas& atlas, const TextSink& out) {
  // Animations belong to their SpriteFrames resource: no prefix is needed.
  const std::vector<std::string> names = AtlasNames(atlas.lines);

  const std::size_t regions = atlas.lines.size() * kFramesPerLine;
  out("[gd_resource type=\"SpriteFrames\" load_steps=" + std::to_string(regions + 2) +
      " format=3]" + kEol + kEol);
  out(std::string("[ext_resource type=\"Texture2D\" path=\"") + kDanceImageName +
      "\" id=\"dance\"]" + kEol + kEol);
  for (std::size_t l = 0; l < atlas.lines.size(); ++l) {
    for (int slot = 0; slot < kFramesPerLine; ++slot) {
      const AtlasRect r = FrameRect(atlas, atlas.lines[l], slot);
      out("[sub_resource type=\"AtlasTexture\" id=" + RegionId(l, slot) + "]" + kEol +
          "atlas = ExtResource(\"dance\")" + kEol + "region = Rect2(" + std::to_string(r.x) + ", " +
          std::to_string(r.y) + ", " + std::to_string(r.w) + ", " + std::to_string(r.h) + ")" +
          kEol + kEol);
    }
  }
  out(std::string("[resource]") + kEol + "animations = [");
  for (std::size_t l = 0; l < atlas.lines.size(); ++l) {
    std::string animation = std::string(l == 0 ? "" : ", ") + "{" + kEol + "\"frames\": [";
    for (int slot = 0; slot < kFramesPerLine; ++slot) {
      animation += std::string(slot == 0 ? "" : ", ") + "{" + kEol + "\"duration\": 1.0," + kEol +
                   "\"texture\": SubResource(" + RegionId(l, slot) + ")" + kEol + "}";
    }
    out(animation + "]," + kEol + "\"loop\": true," + kEol + "\"name\": &" + GodotString(names[l]) +
        "," + kEol + "\"speed\": " + std::to_string(atlas.fps) + ".0" + kEol + "}");
  }
  out(std::string("]") + kEol);
}

}  // namespace velmora
