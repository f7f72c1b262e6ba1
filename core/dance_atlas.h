#pragma once
// The atlas that describes the dance sheet to a game engine: where each
// scenario line's eight frames lie in dance.png, under the line's name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/atomic_file.h"

namespace velmora {

enum class AtlasFormat {
  kNone,
  kJson,   // dance.json: the JSON layout (frames keyed by name) Phaser and PixiJS load
  kGodot,  // dance.tres: a Godot 4 SpriteFrames resource
};

// "json" and "godot"; nothing for any other text.
std::optional<AtlasFormat> AtlasFormatNamed(std::string_view name);

// dance.json or dance.tres.
const char* AtlasFileName(AtlasFormat format);

struct AtlasLine {
  std::string name;       // the line name's bytes, as dance.txt holds them
  std::int64_t band = 0;  // the row band of its editor line
};

struct DanceAtlas {
  std::int64_t cell_width = 0;
  std::int64_t cell_height = 0;
  std::int64_t sheet_width = 0;  // the dance sheet's size
  std::int64_t sheet_height = 0;
  std::vector<AtlasLine> lines;  // the scenario lines, in editor-line order
};

// A frame's rectangle in the dance sheet: slot `slot` of band `band`.
struct AtlasRect {
  std::int64_t x = 0, y = 0, w = 0, h = 0;
};
AtlasRect FrameRect(const DanceAtlas& atlas, const AtlasLine& line, int slot);

inline constexpr int kFramesPerLine = 8;
inline constexpr char kDanceImageName[] = "dance.png";

// Receives a text piece by piece, in order: an atlas of many lines never
// has to be held whole in memory.
using TextSink = std::function<void(std::string_view)>;

// The file's text, lines ending in CR LF.
void WriteDanceJson(const DanceAtlas& atlas, const TextSink& out);
void WriteDanceGodot(const DanceAtlas& atlas, const TextSink& out);

// The whole text at once.
std::string AtlasText(AtlasFormat format, const DanceAtlas& atlas);

// Writes the atlas into `folder`, whole or not at all. Throws Failure with
// the same texts as the other files of the export.
void WriteDanceAtlas(AtlasFormat format, const std::string& folder, const DanceAtlas& atlas,
                     const FileWriteOptions& writing = {});

}  // namespace velmora
