#pragma once
// --watch: exports, then exports again whenever an input changes, until the
// program is interrupted.
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::cli {

// A change counts once the file has stayed unchanged this long.
inline constexpr std::chrono::milliseconds kSettleTime{200};

// Runs `run` (one export or a batch), then waits for a change to any of
// `inputs()` (asked again before each wait) and runs it again, for ever. A
// failed run has printed its error; the loop waits for the next change.
// Returns only when the files cannot be watched (1, the reason to `err`).
int WatchAndRun(const std::function<int()>& run,
                const std::function<std::vector<std::string>()>& inputs, std::ostream& err);

}  // namespace velmora::cli
