#include "base/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "base/huge_page_room.h"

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

// Blocks written front to back from this size up may ask for huge pages; a
// smaller one would gain little and hold up to a huge page of its rounding.
constexpr std::size_t kLeastHugeAdvised = std::size_t{8} << 20;

// The size of the system's transparent huge pages, or 0 where it has none
// (or it cannot be read).
std::size_t ReadHugePageSize() noexcept {
  try {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
    std::size_t size = 0;
    if (!(file >> size) || size == 0 || (size & (size - 1)) != 0) return 0;
    return size;
  } catch (const std::exception&) {
    return 0;
  }
}

// Whether the system holds free blocks of a huge page for twice `size`, so
// that backing the block's pages takes no compaction. Only a hint: where the
// figures cannot be read (or held), the answer is no and small pages do.
bool HugePagesAtHand(std::size_t size, std::size_t page, std::size_t huge) noexcept {
  try {
    std::ifstream file("/proc/buddyinfo");
    if (!file) return false;
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return FreeBytesInBlocksOf(text, page, huge) / 2 >= size;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Written front to back, a large block asks for huge pages while the system
// has free blocks enough to back them at once: one fault then backs 2 MiB
// instead of 4 KiB, and where a first touch is dear (about 10 µs a page on
// some virtual machines) an 8192 x 8192 sheet's rows cost 20 ms instead of
// 0.7 s. Without such blocks at hand the system's default for blocks that ask
// ("defrag" of "madvise") makes each first write wait while memory is
// compacted, which once made the same load take a second instead of 0.3 s:
// then the block takes what the system gives by default. Written here and
// there, a block asks for small pages explicitly, since on hosts whose
// transparent huge pages are "always" every scattered write would otherwise
// cost a whole 2 MiB page.
void* AllocateZeroedPages(std::size_t size, bool scattered, int& error) noexcept {
  error = 0;
  // calloc maps large blocks straight from the system as untouched zero pages.
  errno = 0;
  void* block = std::calloc(size, 1);
  if (block == nullptr) {
    error = errno != 0 ? errno : ENOMEM;
    return nullptr;
  }
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (scattered && size >= kHugePage) {
    AdvisePages(block, size, page, MADV_NOHUGEPAGE);
  }
#ifdef MADV_HUGEPAGE
  static const std::size_t huge = ReadHugePageSize();
  if (!scattered && huge != 0 && size >= std::max(kLeastHugeAdvised, 4 * huge) &&
      HugePagesAtHand(size, page, huge)) {
    AdvisePages(block, size, huge, MADV_HUGEPAGE);
  }
#endif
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
