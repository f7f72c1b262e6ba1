// velmora-export: exports a dance set from a sprite sheet and a scenario file.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "base/broken_pipes.h"
#include "base/console_text.h"
#include "base/program_arguments.h"
#include "base/temporary_files.h"
#include "base/terminal.h"
#include "cli/batch_run.h"
#include "cli/command_line.h"
#include "cli/run_export.h"
#include "cli/watch_loop.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  // Interrupted mid-write (Ctrl+C, kill, a closed terminal or console): no
  // half-written temporary file stays beside the earlier dance set.
  velmora::RemoveTemporaryFilesOnInterrupt();
  // A dance.png that is a pipe whose reader quits early is a failed write,
  // reported with its message, not a silent end.
  velmora::MakeBrokenPipesWriteFailures();
  // UTF-8 arguments and output on every system (on Windows from and to UTF-16).
  const CommandLine command = ReadCommandLine(velmora::ProgramArguments(argc, argv));
  std::ostream& out = velmora::ConsoleOut();
  std::ostream& err = velmora::ConsoleErr();
  switch (command.kind) {
    case CommandLine::Kind::kHelp:
      out << HelpText();
      return kExitDone;
    case CommandLine::Kind::kVersion:
      out << VersionText();
      return kExitDone;
    case CommandLine::Kind::kBad:
      err << kUsageLine << '\n' << "velmora-export: " << command.problem << '\n';
      return kExitBadCommandLine;
    case CommandLine::Kind::kCheck:
      return RunCheck(command.request, out, err);
    case CommandLine::Kind::kDetectGrid:
      return RunDetectGrid(command.request, out, err);
    case CommandLine::Kind::kBatch:
    case CommandLine::Kind::kExport:
      break;
  }
  // A bar only where someone watches it: never into a file or a pipe.
  const bool on_terminal = velmora::IsTerminal(2);
  std::function<int()> run = [&] { return RunExport(command.request, out, err, on_terminal); };
  std::function<std::vector<std::string>()> inputs = [&] {
    return std::vector<std::string>{command.request.sheet, command.request.scenario};
  };
  if (command.kind == CommandLine::Kind::kBatch) {
    const BatchOptions batch{command.batch_file, command.threads, command.force, on_terminal};
    run = [&, batch] { return RunBatch(batch, command.request, out, err); };
    inputs = [&] {
      try {
        return BatchInputs(command.batch_file, command.request);
      } catch (const std::exception&) {
        // A batch file being mended is watched alone until it reads again.
        return std::vector<std::string>{command.batch_file};
      }
    };
  }
  if (command.watch) return WatchAndRun(run, inputs, err);
  return run();
}
