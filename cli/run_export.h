#pragma once
// Runs one export, or its check, for velmora-export and turns its end into
// output and an exit code.
#include <ostream>

#include "cli/command_line.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"

namespace velmora::cli {

enum ExitCode : int {
  kExitDone = 0,
  kExitFailure = 1,
  kExitBadCommandLine = 2,
  kExitWrongParameter = 3,
  kExitSyntaxError = 4,
  kExitScenarioEmpty = 5,
  kExitNoGrid = 6,
};

// Loads the sheet and the scenario as the window's Open and Open Scenario do,
// then exports. "Done." goes to `out`, the lines that tell what the user may
// not expect (core/done_details.h, and the lines that use an empty cell)
// after it to `err`; every other end goes to `err`. With `progress_bar`, a
// bar on `err` shows how far the load and the export have come, cleared
// before anything else is printed.
int RunExport(const ExportRequest& request, std::ostream& out, std::ostream& err,
              bool progress_bar = false);

// The same loading, then the check: one line per editor line to `out`, and
// the end the export would report (but "Done.") to `err`. Writes no file.
// Lines that use an empty cell carry a note: "3: ok walk (frame 12 is an
// empty cell)".
int RunCheck(const ExportRequest& request, std::ostream& out, std::ostream& err);

// Loads the sheet and prints the options of the grid found in it to `out`,
// or says on `err` that none was found.
int RunDetectGrid(const ExportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace velmora::cli
