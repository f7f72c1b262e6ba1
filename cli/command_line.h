#pragma once
// Reading velmora-export's arguments.
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

inline constexpr char kUsageLine[] =
    "usage: velmora-export [--h TEXT] [--v TEXT] SHEET SCENARIO FOLDER";

struct ExportRequest {
  std::string count_h_text = "1";
  std::string count_v_text = "1";
  std::string sheet;
  std::string scenario;
  std::string folder;
};

struct CommandLine {
  enum class Kind { kExport, kHelp, kBad };
  Kind kind = Kind::kBad;
  ExportRequest request;  // kExport only
  std::string problem;    // kBad only: what is wrong, for the line after the usage
};

// Options may stand anywhere; "--" ends them. The last --h or --v given wins.
CommandLine ReadCommandLine(const std::vector<std::string>& args);

// The whole --help text, ending in a line break.
std::string HelpText();

}  // namespace velmora::cli
