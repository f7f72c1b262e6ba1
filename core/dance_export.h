#pragma once
// The dance export: cuts the sheet into cells, composes one row band of eight
// frames per editor line, and writes dance.txt and dance.png.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_atlas.h"

namespace velmora {

inline const std::string kWrongParameter = "wrong parameter.";
inline const std::string kScriptSyntaxError = "Script syntax error.";
inline const std::string kDone = "Done.";
inline const std::string kScenarioEmpty = "The scenario is empty.";

// How the export shows its own messages; it returns once the user has seen it.
using MessageSink = std::function<void(const std::string&)>;

// Where an export ended, for callers that need more than the message.
struct ExportOutcome {
  enum class Kind { kDone, kWrongParameter, kSyntaxError, kScenarioEmpty };
  Kind kind = Kind::kDone;
  // kSyntaxError: the editor line (from 0) and the frame index token at
  // fault; cell_outside tells a valid index naming a cell that does not lie
  // wholly inside the sheet from a token that is not integer text.
  int line = -1;
  std::string token;
  bool cell_outside = false;
};

struct ExportInputs {
  std::string folder;
  std::string count_h_text;
  std::string count_v_text;
  std::vector<std::string> editor_lines;
  // Also describe the dance sheet to game engines, written after dance.png.
  AtlasFormat atlas = AtlasFormat::kNone;
};

// Shows exactly one of its messages through `show` and returns the outcome;
// any other failure (no sheet, files, memory) is thrown as Failure and
// nothing more is written. "Done." comes only once every file is in place.
ExportOutcome ExportDance(const ExportInputs& inputs, const BasePatternSheet& sheet,
                          const MessageSink& show);

}  // namespace velmora
