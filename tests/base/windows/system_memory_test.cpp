// The memory budget on Windows: what the system can still commit, and no
// more than a job's limit where the process runs in a job that sets one.
#include "base/system_memory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/failure.h"
#include "base/memory_budget.h"

namespace velmora {
namespace {

TEST(SystemMemory, NoMoreThanTheSystemCanCommit) {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  const std::optional<std::uint64_t> budget = SystemMemoryBudget();
  ASSERT_TRUE(budget.has_value());
  EXPECT_GT(*budget, 0u);
  EXPECT_LE(*budget, status.ullTotalPageFile);
  EXPECT_EQ(MemoryBudget().Bytes(), budget);
}

// Each test runs in a process of its own, so the job it joins ends with it.
TEST(SystemMemory, AJobsProcessLimitBoundsIt) {
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  ASSERT_NE(job, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  constexpr std::uint64_t kLimit = std::uint64_t{512} << 20;
  limits.ProcessMemoryLimit = kLimit;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(job, GetCurrentProcess())) {
    GTEST_SKIP() << "this system does not put the process in a job with a memory limit (error "
                 << GetLastError() << ")";
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION read{};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &read, sizeof read,
                                 nullptr) ||
      (read.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) == 0) {
    GTEST_SKIP() << "this system does not report the limit of the process's own job";
  }
  const std::optional<std::uint64_t> budget = SystemMemoryBudget();
  ASSERT_TRUE(budget.has_value());
  EXPECT_LE(*budget, kLimit);
  EXPECT_GT(*budget, 0u);
  EXPECT_THROW(CheckMemoryFor(kLimit + 1, "too much"), Failure);
}

}  // namespace
}  // namespace velmora
