#include "base/memory_budget.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/failure.h"
#include "base/system_memory.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after `key` in a file of "key value" lines (meminfo, memory.stat).
std::optional<std::uint64_t> FieldOf(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name;
    std::uint64_t value = 0;
    if (fields >> name >> value && name == key) return value;
  }
  return std::nullopt;
}

// Available memory plus free swap, from meminfo (in KiB there).
std::optional<std::uint64_t> SystemAvailable(const fs::path& proc) {
  const std::optional<std::string> meminfo = ReadText(proc / "meminfo");
  if (!meminfo) return std::nullopt;
  const std::optional<std::uint64_t> available = FieldOf(*meminfo, "MemAvailable:");
  if (!available) return std::nullopt;
  return (*available + FieldOf(*meminfo, "SwapFree:").value_or(0)) * 1024;
}

// The room left under one group's limit, or nothing where it has none.
std::optional<std::uint64_t> GroupRoom(const fs::path& group, const char* limit_file,
                                       const char* usage_file, const char* inactive_key) {
  const std::optional<std::string> limit_text = ReadText(group / limit_file);
  if (!limit_text) return std::nullopt;
  const std::optional<std::uint64_t> limit = ParseNumber(*limit_text);
  if (!limit) return std::nullopt;  // "max": no limit
  std::uint64_t held = 0;
  if (const auto usage_text = ReadText(group / usage_file)) {
    held = ParseNumber(*usage_text).value_or(0);
    // File pages not in use lately are dropped before the group runs out.
    if (const auto stat = ReadText(group / "memory.stat")) {
      held -= std::min(held, FieldOf(*stat, inactive_key).value_or(0));
    }
  }
  return *limit - std::min(*limit, held);
}

// The smallest room left under the limits of a group and the groups above it,
// up to the root of the hierarchy mounted at `root`.
std::optional<std::uint64_t> HierarchyRoom(const fs::path& root, const std::string& group,
                                           const char* limit_file, const char* usage_file,
                                           const char* inactive_key) {
  std::optional<std::uint64_t> room;
  fs::path relative = fs::path(group).relative_path();
  for (;;) {
    if (const auto r = GroupRoom(root / relative, limit_file, usage_file, inactive_key)) {
      room = std::min(room.value_or(*r), *r);
    }
    if (relative.empty()) break;
    relative = relative.parent_path();
  }
  return room;
}

// The room left under the process's control group limits, v2 and v1 alike.
std::optional<std::uint64_t> GroupsRoom(const MemorySources& sources) {
  const std::optional<std::string> groups = ReadText(fs::path(sources.proc) / "self/cgroup");
  if (!groups) return std::nullopt;
  std::optional<std::uint64_t> room;
  auto take = [&room](std::optional<std::uint64_t> r) {
    if (r) room = std::min(room.value_or(*r), *r);
  };
  // Lines "id:controllers:path": "0::/path" for v2, "4:memory:/path" for v1.
  std::istringstream lines(*groups);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      take(HierarchyRoom(sources.cgroup, path, "memory.max", "memory.current", "inactive_file"));
    }
    std::istringstream names(controllers);
    std::string name;
    while (std::getline(names, name, ',')) {
      if (name != "memory") continue;
      take(HierarchyRoom(fs::path(sources.cgroup) / "memory", path, "memory.limit_in_bytes",
                         "memory.usage_in_bytes", "total_inactive_file"));
    }
  }
  return room;
}

}  // namespace

std::optional<std::uint64_t> ReadMemoryBudget(const MemorySources& sources) {
  const std::optional<std::uint64_t> system = SystemAvailable(sources.proc);
  const std::optional<std::uint64_t> groups = GroupsRoom(sources);
  if (system && groups) return std::min(*system, *groups);
  return system ? system : groups;
}

MemoryBudget MemoryBudget::Fixed(std::optional<std::uint64_t> bytes) {
  MemoryBudget budget;
  budget.fixed_ = true;
  budget.bytes_ = bytes;
  return budget;
}

std::optional<std::uint64_t> MemoryBudget::Bytes() const {
  if (fixed_) return bytes_;
  return SystemMemoryBudget();
}

void CheckMemoryFor(std::uint64_t bytes, const std::string& failure_text,
                    const MemoryBudget& budget) {
  // Reading the system's figures opens a dozen files: more than a small
  // buffer costs, and a process that cannot get one fails on the next anyway.
  constexpr std::uint64_t kSmallBuffer = 4u << 20;
  if (!budget.IsFixed() && bytes < kSmallBuffer) return;
  const std::optional<std::uint64_t> room = budget.Bytes();
  if (room && bytes > *room) throw Failure(failure_text);
}

}  // namespace velmora
