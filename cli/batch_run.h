#pragma once
// Runs the jobs of a batch file on several threads, skipping those whose
// outputs are up to date.
#include <ostream>
#include <string>

#include "cli/command_line.h"

namespace velmora::cli {

struct BatchOptions {
  std::string file;
  int threads = 0;        // 0: one per processor
  bool force = false;     // export even the jobs that are up to date
  bool progress = false;  // draw a progress bar on `err`
};

// One line per job to `out` as it ends ("FOLDER: done", "FOLDER: up to
// date", or "FOLDER: " and the error). Returns the highest exit code of the
// jobs; a malformed batch file is a bad command line (its text to `err`).
int RunBatch(const BatchOptions& options, const ExportRequest& defaults, std::ostream& out,
             std::ostream& err);

// The files every job of the batch file reads, and the file itself: what
// --watch watches. Throws as reading the file does.
std::vector<std::string> BatchInputs(const std::string& file, const ExportRequest& defaults);

}  // namespace velmora::cli
