#include "cli/command_line.h"

#include "core/version.h"

namespace velmora::cli {
namespace {

CommandLine Bad(std::string problem) {
  CommandLine result;
  result.kind = CommandLine::Kind::kBad;
  result.problem = std::move(problem);
  return result;
}

// "--h TEXT" or "--h=TEXT": sets `value` and advances `i` past what it used.
bool TakeOption(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                std::string& value, std::string& problem) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) {
      problem = name + " needs a value";
      return true;
    }
    value = args[++i];
    return true;
  }
  if (arg.rfind(name + "=", 0) == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  std::vector<std::string> positional;
  bool options_ended = false;
  bool check = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--check") {
      check = true;
      continue;
    }
    if (arg == "--help" || arg == "--version") {
      result.kind = arg == "--help" ? CommandLine::Kind::kHelp : CommandLine::Kind::kVersion;
      return result;
    }
    std::string problem;
    std::string atlas_name;
    if (TakeOption(args, i, "--h", result.request.count_h_text, problem) ||
        TakeOption(args, i, "--v", result.request.count_v_text, problem)) {
      if (!problem.empty()) return Bad(problem);
      continue;
    }
    if (TakeOption(args, i, "--atlas", atlas_name, problem)) {
      if (!problem.empty()) return Bad(problem);
      const std::optional<AtlasFormat> format = AtlasFormatNamed(atlas_name);
      if (!format) return Bad("unknown atlas format \"" + atlas_name + "\" (json or godot)");
      result.request.atlas = *format;
      continue;
    }
    return Bad("unknown option " + arg);
  }
  const std::size_t needed = check ? 2 : 3;
  if (positional.size() < needed) {
    static const char* const kNames[] = {"SHEET", "SCENARIO", "FOLDER"};
    return Bad(std::string("missing ") + kNames[positional.size()]);
  }
  if (positional.size() > 3) return Bad("unexpected argument " + positional[3]);
  result.request.sheet = positional[0];
  result.request.scenario = positional[1];
  if (check) {
    // The check writes nothing, so a FOLDER is left alone.
    result.kind = CommandLine::Kind::kCheck;
    return result;
  }
  // An empty FOLDER is a slip (an unset variable), not the current folder.
  if (positional[2].empty()) return Bad("FOLDER is empty");
  result.kind = CommandLine::Kind::kExport;
  result.request.folder = positional[2];
  return result;
}

std::string HelpText() {
  return std::string(kUsageLine) + "\n" + kCheckUsageLine +
         "\n"
         "\n"
         "Cuts SHEET (a PNG sprite sheet) into H x V equal cells and writes dance.png\n"
         "and dance.txt into FOLDER, one row of eight frames per line of SCENARIO.\n"
         "Each scenario line is a name followed by eight frame indices.\n"
         "\n"
         "  --h TEXT        cells across the sheet (default 1; decimal or hexadecimal: $10)\n"
         "  --v TEXT        cells down the sheet (default 1)\n"
         "  --atlas FORMAT  also describe dance.png for game engines: json writes\n"
         "                  dance.json (Phaser, PixiJS), godot writes dance.tres (Godot 4)\n"
         "  --check         write nothing; print how the export reads each line of\n"
         "                  SCENARIO (N: ok NAME, N: skipped or N: error: REASON, N\n"
         "                  counted from 1) and exit with the code the export would give\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "\n"
         "Exit codes: 0 done, 1 a file could not be read or written, 2 bad command line,\n"
         "3 wrong parameter (H or V), 4 script syntax error, 5 empty scenario.\n";
}

std::string VersionText() { return std::string("velmora-export ") + kVersion + "\n"; }

}  // namespace velmora::cli
