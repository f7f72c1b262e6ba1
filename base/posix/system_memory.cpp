/*
 * Reads the budget afresh on each call, from the default proc and cgroup folders.
 */
#include "base/system_memory.h"

#include "base/memory_budget.h"

namespace velmora {

std::optional<std::uint64_t> SystemMemoryBudget() { return ReadMemoryBudget(MemorySources{}); }

}  // namespace velmora
