// velmora-export: exports a dance set from a sprite sheet and a scenario file.
#include <signal.h>

#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "base/temporary_files.h"
#include "base/terminal.h"
#include "cli/batch_run.h"
#include "cli/command_line.h"
#include "cli/run_export.h"
#include "cli/watch_loop.h"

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
    case CommandLine::Kind::kBatch:
    case CommandLine::Kind::kExport:
      break;
  }
  std::function<int()> run = [&] { return RunExport(command.request, std::cout, std::cerr); };
  std::function<std::vector<std::string>()> inputs = [&] {
    return std::vector<std::string>{command.request.sheet, command.request.scenario};
  };
  if (command.kind == CommandLine::Kind::kBatch) {
    const BatchOptions batch{command.batch_file, command.threads, command.force,
                             velmora::IsTerminal(2)};
    run = [&, batch] { return RunBatch(batch, command.request, std::cout, std::cerr); };
    inputs = [&] {
      try {
        return BatchInputs(command.batch_file, command.request);
      } catch (const std::exception&) {
        // A batch file being mended is watched alone until it reads again.
        return std::vector<std::string>{command.batch_file};
      }
    };
  }
  if (command.watch) return WatchAndRun(run, inputs, std::cerr);
  return run();
}
