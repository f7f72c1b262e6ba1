/*
 * Turns the argument list into a CommandLine and holds the help and version texts. A request for
 * help or the version is looked for first; then CLI11 fills a Parsed, and what the parser cannot
 * judge is checked after it: the atlas name, the pixel pairs, and how many file arguments the
 * chosen mode takes. The first problem found ends the reading as a kBad result with its text, so a
 * parse error reaches the caller as a value and not as an exception.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <tuple>

#include "core/version.h"

namespace velmora::cli {
namespace {

// The other fields keep their defaults, so a caller should read nothing but the problem from such
// a result.
CommandLine Bad(std::string problem) {
  CommandLine result;
  result.kind = CommandLine::Kind::kBad;
  result.problem = std::move(problem);
  return result;
}

// What the parser found, before it is checked and turned into a request.
struct Parsed {
  // Options that need no conversion are written straight into this request; the texts below are
  // converted after the parse.
  ExportRequest request;
  std::string atlas_name;
  bool check = false;
  std::string batch_file;
  int threads = 0;
  bool force = false;
  bool watch = false;
  std::string offset_text;
  std::string gap_text;
  bool exact_colours = false;
  bool detect = false;
  // File arguments in the order given. What they mean depends on the mode, so they are sorted out
  // last.
  std::vector<std::string> positional;
};

// The option table: one line per option. Each takes "--name VALUE" or
// "--name=VALUE"; the last one given wins.
void AddOptions(CLI::App& app, Parsed& parsed) {
  // CLI11 keeps references to these fields and fills them during the parse, so `parsed` has to
  // outlive it.
  ExportRequest& request = parsed.request;
  app.add_option("--h", request.count_h_text);
  app.add_option("--v", request.count_v_text);
  app.add_option("--atlas", parsed.atlas_name);
  // A value out of range is a parse error and so ends as a bad command line.
  app.add_option("--fps", request.fps)->check(CLI::Range(kLeastFps, kMostFps));
  app.add_option("--atlas-prefix", request.atlas_prefix);
  app.add_flag("--check", parsed.check);
  app.add_option("--batch", parsed.batch_file);
  // 0 is refused here; leaving the option out is what keeps the 0 that means one per processor.
  app.add_option("-j,--jobs", parsed.threads)->check(CLI::Range(1, 1024));
  app.add_flag("--force", parsed.force);
  app.add_flag("--watch", parsed.watch);
  app.add_option("--offset", parsed.offset_text);
  app.add_option("--gap", parsed.gap_text);
  app.add_flag("--exact-colours", parsed.exact_colours);
  app.add_flag("--detect-grid", parsed.detect);
  app.add_option("files", parsed.positional);
}

// The parser's own text for what it refused, in this program's words where
// the user would otherwise read its inner names.
std::string ProblemOf(const CLI::App& app, const CLI::ParseError& error,
                      const std::vector<std::string>& args) {
  // The parser reports leftover arguments as a group, so the first unknown option is looked up
  // again in the arguments as typed. "--foo=3" is searched for as "--foo" but reported whole; a
  // lone "-" is not taken for an option, and after "--" nothing is.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    for (const std::string& arg : args) {
      if (arg == "--") break;
      if (arg.size() >= 2 && arg[0] == '-') {
        const std::string name = arg.substr(0, arg.find('='));
        if (!app.get_option_no_throw(name)) {
          return "unknown option " + arg;
        }
      }
    }
  }
  const std::string text = error.what();
  // "--h: 1 required TEXT missing" and the like name the option first.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // "--h: 1 required TEXT missing" becomes "--h needs a value".
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) return text.substr(0, colon) + " needs a value";
  }
  return text;
}

// "--help" and "--version" win over everything before "--", as they did
// before the rest of a command line is read.
std::optional<CommandLine::Kind> AskedForText(const std::vector<std::string>& args) {
  // Compares whole arguments without regard to their place, so "--h --help" shows the help and
  // does not take "--help" as the value of --h. If both are given, the first decides.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help") return CommandLine::Kind::kHelp;
    if (arg == "--version") return CommandLine::Kind::kVersion;
  }
  return std::nullopt;
}

// "X,Y" of --offset or --gap: two integer texts; their range is the
// export's to judge.
std::optional<PixelPair> PixelPairOption(const std::string& name, const std::string& text,
                                         std::string& problem) {
  // `problem` is written only when the text does not read as a pair.
  const std::optional<PixelPair> pair = ReadPixelPair(text);
  if (!pair) {
    problem = name + " takes X,Y (two whole numbers of pixels, such as 2,2), not \"" + text + "\"";
  }
  return pair;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
  // Done before the parse, so that "--bogus --help" still shows the help and not an error.
  if (const std::optional<CommandLine::Kind> kind = AskedForText(args)) {
    CommandLine result;
    result.kind = *kind;
    return result;
  }
  CLI::App app("velmora-export", "velmora-export");
  // Without arguments this removes CLI11's built-in help option; --help is already handled above.
  app.set_help_flag();
  // "/x" is a path on every system, never an option (CLI11's default on Windows).
  app.allow_windows_style_options(false);
  // "--h 4 --h 8" gives 8, where CLI11 would otherwise refuse the repeated option. The defaults
  // apply to options added later, so this has to come before AddOptions.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  Parsed parsed;
  AddOptions(app, parsed);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return Bad(ProblemOf(app, error, args));
  }

  CommandLine result;
  result.request = parsed.request;
  // The count catches an empty name: --atlas "" is looked up like another name and does not pass
  // for an option left out.
  if (!parsed.atlas_name.empty() || app.count("--atlas") != 0) {
    const std::optional<AtlasFormat> format = AtlasFormatNamed(parsed.atlas_name);
    if (!format)
      return Bad("unknown atlas format \"" + parsed.atlas_name +
                 "\" (json, aseprite, godot or none)");
    result.request.atlas = *format;
    // Leaving --atlas out also ends in kNone, but then this flag stays false; just an explicit
    // "none" sets it.
    result.request.remove_other_atlases = *format == AtlasFormat::kNone;
  }
  // The entries carry pointers into `result`, so a pair that reads well lands directly in the
  // request's spacing. An option that was not given is passed over and its spacing keeps the
  // default.
  for (const auto& [name, text, x, y] :
       {std::tuple{"--offset", parsed.offset_text, &result.request.spacing.offset_x,
                   &result.request.spacing.offset_y},
        std::tuple{"--gap", parsed.gap_text, &result.request.spacing.gap_x,
                   &result.request.spacing.gap_y}}) {
    if (app.count(name) == 0) continue;
    std::string problem;
    const std::optional<PixelPair> pair = PixelPairOption(name, text, problem);
    if (!pair) return Bad(problem);
    *x = pair->x;
    *y = pair->y;
  }
  result.request.exact_colours = parsed.exact_colours;
  const std::vector<std::string>& positional = parsed.positional;
  // Comes before the batch and check branches, so with --detect-grid those two options are not
  // looked at. A bad --atlas, --offset or --gap has been reported by now all the same.
  if (parsed.detect) {
    if (positional.empty()) return Bad("missing SHEET");
    if (positional.size() > 1) return Bad("unexpected argument " + positional[1]);
    result.kind = CommandLine::Kind::kDetectGrid;
    result.request.sheet = positional[0];
    return result;
  }
  result.threads = parsed.threads;
  result.force = parsed.force;
  result.watch = parsed.watch;
  // The count tells an empty FILE from no --batch at all. The request built so far goes along as
  // the defaults of the jobs; sheets, scenarios and folders come from the file, so a file argument
  // here is refused.
  if (app.count("--batch") != 0) {
    if (parsed.batch_file.empty()) return Bad("FILE of --batch is empty");
    if (parsed.check) return Bad("--check and --batch cannot go together");
    if (!positional.empty()) return Bad("unexpected argument " + positional[0]);
    result.kind = CommandLine::Kind::kBatch;
    result.batch_file = parsed.batch_file;
    return result;
  }
  // Placed after the batch branch, which lets --batch and --watch go together.
  if (parsed.check && parsed.watch) return Bad("--check and --watch cannot go together");
  // The check can do without a FOLDER but accepts one, as the upper limit below is 3 in both
  // modes.
  const std::size_t needed = parsed.check ? 2 : 3;
  if (positional.size() < needed) {
    static const char* const kNames[] = {"SHEET", "SCENARIO", "FOLDER"};
    // The number of arguments given is the index of the first missing one: with SHEET alone,
    // kNames[1] is "SCENARIO". The test above keeps the index below 3.
    return Bad(std::string("missing ") + kNames[positional.size()]);
  }
  if (positional.size() > 3) return Bad("unexpected argument " + positional[3]);
  result.request.sheet = positional[0];
  result.request.scenario = positional[1];
  if (parsed.check) {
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
// The usage lines come from the shared constants, but limits and defaults are plain text here.
// They do not follow kLeastFps, kMostFps or kDefaultFps, nor the option table in AddOptions, so a
// change there needs one here too.
std::string HelpText() {
  return std::string(kUsageLine) + "\n" + kCheckUsageLine + "\n" + kBatchUsageLine + "\n" +
         kDetectUsageLine +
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
         "                  dance.json (Phaser's load.atlas, PixiJS), aseprite writes\n"
         "                  dance.json keyed by frame index with one tag per line\n"
         "                  (Phaser's createFromAseprite, PixiJS), godot writes\n"
         "                  dance.tres (Godot 4); none removes an earlier atlas\n"
         "  --fps N         the atlas's animation speed, 1 to 60 frames a second\n"
         "                  (default 8): each frame's duration, Godot's speed\n"
         "  --atlas-prefix TEXT\n"
         "                  put TEXT before every frame and animation name of the\n"
         "                  JSON atlases, so that several sheets share one game\n"
         "  --check         write nothing; print how the export reads each line of\n"
         "                  SCENARIO (N: ok NAME, N: skipped or N: error: REASON, N\n"
         "                  counted from 1) and exit with the code the export would give\n"
         "  --batch FILE    run the jobs of FILE, a JSON file {\"jobs\": [...]}: each job\n"
         "                  an object with \"sheet\", \"scenario\", \"folder\", \"h\", \"v\"\n"
         "                  and optionally \"atlas\", \"fps\", \"prefix\", \"offset\" and\n"
         "                  \"gap\" (\"X,Y\"), \"exact_colours\" (true or false) (paths\n"
         "                  relative to FILE; a missing folder is made); prints one\n"
         "                  line per job and exits with the highest exit code of its\n"
         "                  jobs. A job whose inputs and options have not changed\n"
         "                  since its last export is up to date and skipped\n"
         "  -j, --jobs N    run N jobs at once (default: one per processor)\n"
         "  --force         export every job, up to date or not\n"
         "  --watch         after exporting, export again whenever an input changes\n"
         "                  (the sheet, the scenario, the batch file), until interrupted\n"
         "  --detect-grid   find the grid of SHEET from its empty space and print the\n"
         "                  options that give it (--h 8 --v 4 --offset 1,1 --gap 2,2)\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "\n"
         "Exit codes: 0 done, 1 a file could not be read or written, 2 bad command line,\n"
         "3 wrong parameter (H, V, offset or gap), 4 script syntax error, 5 empty scenario,\n"
         "6 no grid found (--detect-grid).\n";
}

// The same kVersion goes into the hash of a job's inputs, so raising it also makes existing stamps
// out of date.
std::string VersionText() { return std::string("velmora-export ") + kVersion + "\n"; }

}  // namespace velmora::cli
