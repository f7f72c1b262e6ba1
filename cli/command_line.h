#pragma once
// Reading velmora-export's arguments.
#include <optional>
#include <string>
#include <vector>

#include "core/cell_grid.h"
#include "core/dance_atlas.h"

namespace velmora::cli {

inline constexpr char kUsageLine[] =
    "usage: velmora-export [--h TEXT] [--v TEXT] [--atlas FORMAT] SHEET SCENARIO FOLDER";
inline constexpr char kCheckUsageLine[] =
    "       velmora-export --check [--h TEXT] [--v TEXT] SHEET SCENARIO";
inline constexpr char kBatchUsageLine[] =
    "       velmora-export --batch FILE [-j N] [--force] [--watch]";
inline constexpr char kDetectUsageLine[] = "       velmora-export --detect-grid SHEET";

struct ExportRequest {
  std::string count_h_text = "1";
  std::string count_v_text = "1";
  std::string sheet;
  std::string scenario;
  std::string folder;  // empty with --check
  AtlasFormat atlas = AtlasFormat::kNone;
  int fps = kDefaultFps;
  std::string atlas_prefix;
  bool remove_other_atlases = false;  // --atlas none
  CellSpacing spacing{};              // --offset and --gap
  bool exact_colours = false;         // --exact-colours
};

struct CommandLine {
  enum class Kind { kExport, kCheck, kBatch, kDetectGrid, kHelp, kVersion, kBad };
  Kind kind = Kind::kBad;
  // kExport and kCheck; with kBatch, the options every job starts from;
  // kDetectGrid: the sheet.
  ExportRequest request;
  std::string batch_file;  // kBatch only
  int threads = 0;         // -j: 0 for one per processor
  bool force = false;      // --force: export up-to-date jobs too
  bool watch = false;      // --watch: export again whenever an input changes
  std::string problem;     // kBad only: what is wrong, for the line after the usage
};

// Options may stand anywhere; "--" ends them. The last --h, --v or --atlas
// given wins. --check takes SHEET SCENARIO, and also a FOLDER and --atlas,
// which it leaves alone, so that it can stand before an export's own
// command line.
CommandLine ReadCommandLine(const std::vector<std::string>& args);

// The whole --help text, ending in a line break.
std::string HelpText();

// The --version line, ending in a line break.
std::string VersionText();

}  // namespace velmora::cli
