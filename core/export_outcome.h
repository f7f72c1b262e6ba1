#pragma once
// How an export ends: its own messages, and where and why it stopped.
#include <string>
#include <vector>

namespace velmora {

inline const std::string kWrongParameter = "wrong parameter.";
inline const std::string kScriptSyntaxError = "Script syntax error.";
inline const std::string kDone = "Done.";
inline const std::string kScenarioEmpty = "The scenario is empty.";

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
  // kWrongParameter and kSyntaxError: what to mend, for the line below the
  // message (core/mend_text.h).
  std::string detail;
  // kDone: what the user may not expect, one line each (core/done_details.h).
  std::vector<std::string> done_details;
};

// The message the export shows for an outcome.
const std::string& MessageOf(ExportOutcome::Kind kind);

}  // namespace velmora
