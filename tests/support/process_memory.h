#pragma once
// The process's own memory figures, for tests and benchmarks that measure
// what one piece of work costs (usually in a forked child).
#include <malloc.h>

#include <fstream>
#include <string>

namespace velmora::testing {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 where it is absent.
inline long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Hands the free heap memory back to the system, so that later blocks are new
// pages and not old ones reused, and resets the peak (VmHWM) to the current
// size (Linux 4.0 and later): the peak then tells what follows alone.
inline void StartPeakAfresh() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace velmora::testing
