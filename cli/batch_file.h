#pragma once
// Reading a batch file: {"jobs": [{"sheet": ..., "scenario": ..., "folder":
// ..., "h": ..., "v": ..., "atlas": ..., "fps": ..., "prefix": ...}, ...]}.
#include <string>
#include <vector>

#include "base/failure.h"
#include "cli/command_line.h"

namespace velmora::cli {

// A batch file that is not what it should be: the text names the job and
// the field at fault.
class BadBatchFile : public Failure {
 public:
  using Failure::Failure;
};

struct BatchJob {
  std::string label;  // the job's folder as the file writes it
  ExportRequest request;
};

// The jobs of the file at `path`, in order. Each starts from `defaults`
// (the command line's options); paths are taken relative to the file's
// folder. Throws BadBatchFile for malformed text, a job without a required
// field, a field of the wrong kind or an unknown one, and two jobs with one
// folder; Failure when the file cannot be read.
std::vector<BatchJob> ReadBatchFile(const std::string& path, const ExportRequest& defaults);

}  // namespace velmora::cli
