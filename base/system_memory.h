#pragma once
// The memory the process can still get, as this system tells it: on Linux
// what ReadMemoryBudget reads from /proc and the control groups; on Windows
// the available physical memory and page file, and the room left under the
// limit of a job object the process runs in.
#include <cstdint>
#include <optional>

namespace velmora {

std::optional<std::uint64_t> SystemMemoryBudget();

}  // namespace velmora
