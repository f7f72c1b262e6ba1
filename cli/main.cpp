// velmora-export: exports a dance set from a sprite sheet and a scenario file.
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/temporary_files.h"
#include "cli/command_line.h"
#include "cli/run_export.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  // Interrupted mid-write (Ctrl+C, kill, a closed terminal): no half-written
  // temporary file stays beside the earlier dance set.
  velmora::RemoveTemporaryFilesOnSignals({SIGINT, SIGTERM, SIGHUP});
  const CommandLine command = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.kind) {
    case CommandLine::Kind::kHelp:
      std::cout << HelpText();
      return kExitDone;
    case CommandLine::Kind::kVersion:
      std::cout << VersionText();
      return kExitDone;
    case CommandLine::Kind::kBad:
      std::cerr << kUsageLine << '\n' << "velmora-export: " << command.problem << '\n';
      return kExitBadCommandLine;
    case CommandLine::Kind::kCheck:
      return RunCheck(command.request, std::cout, std::cerr);
    case CommandLine::Kind::kDetectGrid:
      return RunDetectGrid(command.request, std::cout, std::cerr);
    case CommandLine::Kind::kExport:
      break;
  }
  return RunExport(command.request, std::cout, std::cerr);
}
