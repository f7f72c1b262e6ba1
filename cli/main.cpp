// velmora-export: exports a dance set from a sprite sheet and a scenario file.
#include <string>
#include <vector>

#include "base/console_text.h"
#include "base/program_arguments.h"
#include "base/temporary_files.h"
#include "cli/command_line.h"
#include "cli/run_export.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  // Interrupted mid-write (Ctrl+C, kill, a closed terminal or console): no
  // half-written temporary file stays beside the earlier dance set.
  velmora::RemoveTemporaryFilesOnInterrupt();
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
    case CommandLine::Kind::kExport:
      break;
  }
  return RunExport(command.request, out, err);
}
