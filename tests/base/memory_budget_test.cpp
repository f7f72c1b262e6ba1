// The memory a picture may take is checked before its rows or its preview
// bitmap are allocated: against available memory plus free swap and the room
// under the process's control-group limits. A picture that cannot fit fails
// with the out-of-memory text; a preview bitmap that cannot be made, with the
// system's reason or "システム リソースが足りません", never the memory text.
#include "base/memory_budget.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/failure.h"
#include "base/file_errors.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::FailureTextOf;
using Files = std::map<std::string, std::string>;

// 1000 KiB available and 24 KiB of free swap: 1 MiB in all.
const std::string kMeminfo = "MemTotal: 4000 kB\nMemAvailable: 1000 kB\nSwapFree: 24 kB\n";
constexpr std::uint64_t kSystemBytes = 1024 * 1024;

TEST(MemoryBudget, SmallestOfSystemMemoryAndControlGroupRoom) {
  struct Case {
    const char* name;
    Files files;  // under proc/ and cgroup/
    std::optional<std::uint64_t> budget;
  };
  const std::vector<Case> cases = {
      {"system figures only", {{"proc/meminfo", kMeminfo}}, kSystemBytes},
      {"no figure at all", {{"proc/meminfo", "MemTotal: 4000 kB\n"}}, std::nullopt},
      {"v2 limit less what the group holds, its idle file cache not counted",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "0::/app/job\n"},
        {"cgroup/app/job/memory.max", "524288\n"},
        {"cgroup/app/job/memory.current", "100000\n"},
        {"cgroup/app/job/memory.stat", "anon 99000\ninactive_file 1000\nactive_file 0\n"}},
       524288 - 99000},
      {"v2 without a limit",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "0::/app/job\n"},
        {"cgroup/app/job/memory.max", "max\n"}},
       kSystemBytes},
      {"v2 limit of a group above",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "0::/app/job\n"},
        {"cgroup/app/job/memory.max", "max\n"},
        {"cgroup/app/memory.max", "200000\n"}},
       200000},
      {"v2 group seen from inside its own namespace",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "0::/\n"},
        {"cgroup/memory.max", "300000\n"}},
       300000},
      {"v2 limit above the system's memory",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "0::/app\n"},
        {"cgroup/app/memory.max", "99999999999\n"}},
       kSystemBytes},
      {"v2 group holding more than its limit",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "0::/app\n"},
        {"cgroup/app/memory.max", "1000\n"},
        {"cgroup/app/memory.current", "5000\n"}},
       0},
      {"v1 limit less usage and inactive file cache",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/grp\n0::/\n"},
        {"cgroup/memory/grp/memory.limit_in_bytes", "300000\n"},
        {"cgroup/memory/grp/memory.usage_in_bytes", "50000\n"},
        {"cgroup/memory/grp/memory.stat", "cache 20000\ntotal_inactive_file 10000\n"}},
       260000},
      {"v1 without a limit",
       {{"proc/meminfo", kMeminfo},
        {"proc/self/cgroup", "4:memory:/grp\n"},
        {"cgroup/memory/grp/memory.limit_in_bytes", "9223372036854771712\n"},
        {"cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       kSystemBytes},
      {"control group figure alone",
       {{"proc/self/cgroup", "0::/app\n"}, {"cgroup/app/memory.max", "4096\n"}},
       4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    for (const auto& [path, text] : c.files) {
      const fs::path file = fs::path(dir.path()) / path;
      fs::create_directories(file.parent_path());
      testing::WriteText(file.string(), text);
    }
    EXPECT_EQ(ReadMemoryBudget(MemorySources{dir.File("proc"), dir.File("cgroup")}), c.budget);
  }
}

}  // namespace
}  // namespace velmora
