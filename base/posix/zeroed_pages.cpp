#include "base/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace velmora {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Gives the system advice about the pages of a block that lie wholly inside
// it, aligned to `align`. Only advice: where the system declines, the block
// works as it is.
void AdvisePages(void* block, std::size_t size, std::size_t align, int advice) {
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + align - 1) & ~(align - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(align - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, advice);
}

}  // namespace

// Written front to back, a block takes what the system gives by default. It
// does not ask for huge pages: where the system has no free ones at hand, its
// default for blocks that ask ("defrag" of "madvise") makes each first write
// wait while memory is compacted, and loading an 8192 x 8192 sheet then took
// a second instead of 0.3 s. Written here and there, it asks for small pages
// explicitly, since on hosts whose transparent huge pages are "always" every
// scattered write would otherwise cost a whole 2 MiB page.
void* AllocateZeroedPages(std::size_t size, bool scattered, int& error) noexcept {
  error = 0;
  // calloc maps large blocks straight from the system as untouched zero pages.
  errno = 0;
  void* block = std::calloc(size, 1);
  if (block == nullptr) {
    error = errno != 0 ? errno : ENOMEM;
    return nullptr;
  }
  if (scattered && size >= kHugePage) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    AdvisePages(block, size, page, MADV_NOHUGEPAGE);
  }
  return block;
}

void FreeZeroedPages(void* block) noexcept { std::free(block); }

void BackPagesNow(void* start, std::size_t size) noexcept {
#ifdef __linux__
  // Linux 5.14 and later; older kernels refuse the advice, which is harmless.
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  AdvisePages(start, size, page, MADV_POPULATE_WRITE);
#else
  (void)start, (void)size;
#endif
}

}  // namespace velmora
