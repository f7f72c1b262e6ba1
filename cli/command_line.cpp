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

// "--offset X,Y": two integer texts; their range is the export's to judge.
bool TakePixelPair(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                   std::int64_t& x, std::int64_t& y, std::string& problem) {
  std::string text;
  if (!TakeOption(args, i, name, text, problem)) return false;
  if (!problem.empty()) return true;
  const std::optional<PixelPair> pair = ReadPixelPair(text);
  if (!pair) {
    problem = name + " takes X,Y (two whole numbers of pixels, such as 2,2), not \"" + text + "\"";
    return true;
  }
  x = pair->x;
  y = pair->y;
  return true;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  std::vector<std::string> positional;
  bool options_ended = false;
  bool check = false;
  bool detect = false;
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
    if (arg == "--detect-grid") {
      detect = true;
      continue;
    }
    if (arg == "--exact-colours") {
      result.request.exact_colours = true;
      continue;
    }
    if (arg == "--help" || arg == "--version") {
      result.kind = arg == "--help" ? CommandLine::Kind::kHelp : CommandLine::Kind::kVersion;
      return result;
    }
    std::string problem;
    std::string atlas_name;
    CellSpacing& spacing = result.request.spacing;
    if (TakePixelPair(args, i, "--offset", spacing.offset_x, spacing.offset_y, problem) ||
        TakePixelPair(args, i, "--gap", spacing.gap_x, spacing.gap_y, problem)) {
      if (!problem.empty()) return Bad(problem);
      continue;
    }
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
  if (detect) {
    if (positional.empty()) return Bad("missing SHEET");
    if (positional.size() > 1) return Bad("unexpected argument " + positional[1]);
    result.kind = CommandLine::Kind::kDetectGrid;
    result.request.sheet = positional[0];
    return result;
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
  return std::string(kUsageLine) + "\n" + kCheckUsageLine + "\n" + kDetectUsageLine +
         "\n"
         "\n"
         "Cuts SHEET (a PNG sprite sheet) into H x V equal cells and writes dance.png\n"
         "and dance.txt into FOLDER, one row of eight frames per line of SCENARIO.\n"
         "Each scenario line is a name followed by eight frame indices. Both forms\n"
         "also take --offset X,Y and --gap X,Y, and the export --exact-colours.\n"
         "\n"
         "  --h TEXT        cells across the sheet (default 1; decimal or hexadecimal: $10)\n"
         "  --v TEXT        cells down the sheet (default 1)\n"
         "  --offset X,Y    pixels before the first cell, from the left and from the top\n"
         "                  (default 0,0)\n"
         "  --gap X,Y       pixels between neighbouring cells across and down (default 0,0);\n"
         "                  a cell is (width - offset - (H - 1) x gap) div H pixels across\n"
         "  --exact-colours copy palette and 1, 2 or 4-bit grey sheets in their decoded\n"
         "                  colours, not the reduced colours of the preview copy\n"
         "  --atlas FORMAT  also describe dance.png for game engines: json writes\n"
         "                  dance.json (Phaser, PixiJS), godot writes dance.tres (Godot 4)\n"
         "  --check         write nothing; print how the export reads each line of\n"
         "                  SCENARIO (N: ok NAME, N: skipped or N: error: REASON, N\n"
         "                  counted from 1) and exit with the code the export would give\n"
         "  --detect-grid   find the grid of SHEET from its empty space and print the\n"
         "                  options that give it (--h 8 --v 4 --offset 1,1 --gap 2,2)\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "\n"
         "Exit codes: 0 done, 1 a file could not be read or written, 2 bad command line,\n"
         "3 wrong parameter (H, V, offset or gap), 4 script syntax error, 5 empty scenario,\n"
         "6 no grid found (--detect-grid).\n";
}

std::string VersionText() { return std::string("velmora-export ") + kVersion + "\n"; }

}  // namespace velmora::cli
