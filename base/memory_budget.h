#pragma once
// How much memory the process can still get: the smaller of the memory the
// system has available (available memory plus free swap) and the room left
// under the memory limit of the process's control group. Large buffers are
// checked against it before they are allocated, so that what cannot fit
// fails with a message at once instead of the process being killed by the
// kernel half-way through filling it.
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// The text of a failure for want of memory.
inline const std::string kOutOfMemoryText = "メモリが足りません";

// Where the figures are read: the proc file system and the control group
// file system. Tests point both at folders of their own.
struct MemorySources {
  std::string proc = "/proc";
  std::string cgroup = "/sys/fs/cgroup";
};

// The bytes the process can still get, or nothing when no figure can be read.
// From `proc`: meminfo's MemAvailable plus SwapFree, and self/cgroup, which
// names the process's control group. Under `cgroup`, for that group and each
// group above it: cgroup v2's memory.max or v1's memory/…/memory.limit_in_bytes,
// less what the group already holds that cannot be reclaimed (memory.current
// or memory.usage_in_bytes, less the inactive file cache of memory.stat).
std::optional<std::uint64_t> ReadMemoryBudget(const MemorySources& sources);

// The budget an operation checks its large buffers against: by default the
// system's, read afresh at each check; a caller can give a fixed figure.
class MemoryBudget {
 public:
  MemoryBudget() = default;
  // Always `bytes`; nothing: no figure, so nothing is refused.
  static MemoryBudget Fixed(std::optional<std::uint64_t> bytes);

  std::optional<std::uint64_t> Bytes() const;
  bool IsFixed() const { return fixed_; }

 private:
  bool fixed_ = false;
  std::optional<std::uint64_t> bytes_;
};

// Throws Failure(failure_text) when `bytes` are more than the budget; where
// no budget can be read, nothing is refused here. Against the system's budget
// buffers under 4 MiB are not checked.
void CheckMemoryFor(std::uint64_t bytes, const std::string& failure_text,
                    const MemoryBudget& budget = {});

}  // namespace velmora
