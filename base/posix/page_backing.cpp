/*
 * Asks mincore about the single page that holds the address.
 */
#include "base/page_backing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace velmora {

bool PageIsBacked(const void* address) noexcept {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // mincore takes only page-aligned addresses: with 4096-byte pages, 0x12345 becomes 0x12000.
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
  unsigned char resident = 0;
  // An unmapped address fails here and counts as not backed.
  if (mincore(reinterpret_cast<void*>(start), page, &resident) != 0) return false;
  return (resident & 1) != 0;
}

}  // namespace velmora
