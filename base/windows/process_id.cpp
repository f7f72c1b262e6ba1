/*
 * Gives the calling process's number, widened from DWORD to 64 bits.
 */
#include "base/process_id.h"

#include <windows.h>

namespace velmora {

std::uint64_t ThisProcessId() noexcept { return GetCurrentProcessId(); }

}  // namespace velmora
