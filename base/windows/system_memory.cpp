#include "base/system_memory.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <algorithm>

namespace velmora {
namespace {

// What this process has committed already.
std::uint64_t CommittedByProcess() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return 0;
  }
  return counters.PrivateUsage;
}

// The room left under the memory limits of the job the process runs in (a
// build service's or a sandbox's), or nothing where it runs in none or the
// job sets none. What other processes of the job hold is not known here:
// the room is the limit less this process's own commitment.
std::optional<std::uint64_t> JobRoom() {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // A null handle asks about the job of the calling process.
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits,
                                 nullptr)) {
    return std::nullopt;
  }
  const DWORD flags = limits.BasicLimitInformation.LimitFlags;
  std::optional<std::uint64_t> limit;
  if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) limit = limits.ProcessMemoryLimit;
  if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY) {
    limit = std::min<std::uint64_t>(limit.value_or(limits.JobMemoryLimit), limits.JobMemoryLimit);
  }
  if (!limit) return std::nullopt;
  return *limit - std::min(*limit, CommittedByProcess());
}

}  // namespace

// What the system can still commit (free physical memory and page file),
// the counterpart of available memory plus free swap, and no more than the
// address space left; then the job's limit.
std::optional<std::uint64_t> SystemMemoryBudget() {
  std::optional<std::uint64_t> budget;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status)) {
    budget = std::min<std::uint64_t>(status.ullAvailPageFile, status.ullAvailVirtual);
  }
  if (const std::optional<std::uint64_t> job = JobRoom()) {
    budget = std::min(budget.value_or(*job), *job);
  }
  return budget;
}

}  // namespace velmora
