#pragma once
// The number the system knows this process by: a process forked from this
// one reads another.
#include <cstdint>

namespace velmora {

std::uint64_t ThisProcessId() noexcept;

}  // namespace velmora
