/*
 * Pairs each run with a file watch made before it and waited on after it; an exception from making
 * the watch or from waiting ends the loop with kExitFailure.
 */
#include "cli/watch_loop.h"

#include <exception>
#include <memory>

#include "base/file_watch.h"
#include "cli/run_export.h"
#include "core/error_text.h"

namespace velmora::cli {

int WatchAndRun(const std::function<int()>& run,
                const std::function<std::vector<std::string>()>& inputs, std::ostream& err) {
  for (;;) {
    // Watched before the run, so a change made while it runs is not missed.
    std::unique_ptr<FileWatch> watch;
    try {
      watch = std::make_unique<FileWatch>(inputs());
    } catch (const std::exception& error) {
      err << ErrorBoxText(error) << '\n';
      return kExitFailure;
    }
    // The exit code is ignored, so a failed run still waits for the next change.
    run();
    err << "velmora-export: watching for changes (Ctrl+C ends)" << std::endl;
    try {
      watch->WaitForChange(kSettleTime);
    } catch (const std::exception& error) {
      err << ErrorBoxText(error) << '\n';
      return kExitFailure;
    }
  }
}

}  // namespace velmora::cli
