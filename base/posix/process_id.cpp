/*
 * Asks getpid on each call, since a stored number would be stale after a fork.
 */
#include "base/process_id.h"

#include <unistd.h>

namespace velmora {

std::uint64_t ThisProcessId() noexcept { return static_cast<std::uint64_t>(getpid()); }

}  // namespace velmora
