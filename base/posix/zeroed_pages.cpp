#include "base/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/huge_page_room.h"

namespace velmora {
namespace {

// The pages aligned to `align` that lie wholly within [block, block + size):
// [from, to), empty where to <= from.
struct WholePages {
  std::uintptr_t from = 0, to = 0;
};
WholePages WholePagesWithin(const void* block, std::size_t size, std::size_t align) {
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  return {(start + align - 1) & ~(align - 1), (start + size) & ~(align - 1)};
}

// Gives the system advice about the pages of a block that lie wholly inside
// it, aligned to `align`; whether there were such pages and the system took
// it. Only advice: where the system declines, the block works as it is.
bool AdvisePages(void* block, std::size_t size, std::size_t align, int advice) {
  const WholePages whole = WholePagesWithin(block, size, align);
  return whole.to > whole.from &&
         madvise(reinterpret_cast<void*>(whole.from), whole.to - whole.from, advice) == 0;
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;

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

// From this size up a block comes from the heap, and asks for huge pages
// for those it holds whole: it loses at most the parts at its two ends, an
// eighth of it or less, and the heap reuses its memory where it is set to.
constexpr std::size_t kLeastFromHeap = std::size_t{16} << 20;

// The blocks that are mappings of their own, by their first byte, with the
// length mapped; every other block is the heap's. Few are alive at once
// (a sheet's rows, a preview), so a list does. The last one given back is
// kept for the next block of about its size: its pages are backed already,
// and zeroing them costs less than fresh ones. The heap keeps a freed block
// of that size as well.
struct MappedBlocks {
  struct Block {
    void* start = nullptr;
    std::size_t length = 0;
  };
  std::mutex mutex;
  std::vector<Block> blocks;
  Block kept;
};

// Never destroyed, since a block may outlive the program's other statics.
MappedBlocks& Mapped() {
  static auto* const mapped = new MappedBlocks;
  return *mapped;
}

// Rounds `size` up to a multiple of `unit`, a power of two.
std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) & ~(unit - 1); }

// The kept block for a block of `size` that would map `length` bytes,
// where the kept one holds them and is at most twice as long; null
// otherwise. Its first `size` bytes are zeroed where `zero` asks.
void* ReuseKeptMapping(std::size_t size, std::size_t length, bool zero) noexcept {
  void* block = nullptr;
  {
    MappedBlocks& mapped = Mapped();
    const std::lock_guard lock(mapped.mutex);
    const MappedBlocks::Block kept = mapped.kept;
    if (kept.start == nullptr || kept.length < length || kept.length / 2 > length) return nullptr;
    try {
      mapped.blocks.push_back(kept);
    } catch (const std::exception&) {
      return nullptr;
    }
    mapped.kept = {};
    block = kept.start;
  }
  if (zero) std::memset(block, 0, size);
  return block;
}

// The length of the mapping of its own that a block of `size` takes, or 0
// where it takes none: whole huge pages where rounding up to them holds at
// most an eighth more; otherwise, for a block of a huge page or more, whole
// huge pages and small ones for its last part. Smaller blocks stay in the
// heap: a huge page would hold more of them unused than a picture's rows
// and file come to.
std::size_t MappedLength(std::size_t size, std::size_t page, std::size_t huge) {
  if (size > SIZE_MAX / 2) return 0;
  const std::size_t bytes = RoundUp(size, page);
  const std::size_t whole = RoundUp(bytes, huge);
  if (whole - size <= size / 8) return whole;
  return bytes >= huge ? bytes : 0;
}

#ifdef MADV_HUGEPAGE
// A block of its own mapping, `bytes` long, that starts on a huge page and
// asks for huge pages. Null where the system gives no mapping.
void* MapOnHugePages(std::size_t bytes, std::size_t page, std::size_t huge) noexcept {
  // Room to place the block on a huge page; the rest is given back at once.
  const std::size_t reserved = bytes + huge - page;
  void* got = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (got == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(got);
  const std::uintptr_t start = RoundUp(base, huge);
  const std::uintptr_t end = start + bytes;
  if (start > base) munmap(got, start - base);
  if (base + reserved > end) munmap(reinterpret_cast<void*>(end), base + reserved - end);
  auto* block = reinterpret_cast<void*>(start);
  try {
    const std::lock_guard lock(Mapped().mutex);
    Mapped().blocks.push_back({block, bytes});
  } catch (const std::exception&) {
    munmap(block, bytes);
    return nullptr;
  }
  madvise(block, bytes - bytes % huge, MADV_HUGEPAGE);
  return block;
}
#endif

// Zeroes what it takes from memory used before where `zero` asks; `zeroed`
// tells whether the block is all zero.
void* Allocate(std::size_t size, bool scattered, bool zero, bool& zeroed, int& error) noexcept {
  error = 0;
  zeroed = true;
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#ifdef MADV_HUGEPAGE
  static const std::size_t huge = ReadHugePageSize();
  const std::size_t length = huge != 0 && !scattered ? MappedLength(size, page, huge) : 0;
  if (length != 0 && size < kLeastFromHeap) {
    if (void* block = ReuseKeptMapping(size, length, zero)) {
      zeroed = zero;
      return block;
    }
    if (HugePagesAtHand(length, page, huge)) {
      if (void* block = MapOnHugePages(length, page, huge)) return block;
    }
  }
#endif
  // calloc maps large blocks straight from the system as untouched zero
  // pages, and zeroes only memory the heap had before.
  errno = 0;
  void* block = zero ? std::calloc(size, 1) : std::malloc(size);
  if (block == nullptr) {
    error = errno != 0 ? errno : ENOMEM;
    return nullptr;
  }
  zeroed = zero;
  if (scattered && size >= kHugePage) AdvisePages(block, size, page, MADV_NOHUGEPAGE);
#ifdef MADV_HUGEPAGE
  if (length != 0 && size >= kLeastFromHeap && HugePagesAtHand(size, page, huge)) {
    AdvisePages(block, size, huge, MADV_HUGEPAGE);
  }
#endif
  return block;
}

}  // namespace

// Written front to back, a block of a huge page or more takes huge pages while
// the system has free blocks enough to back them at once: one fault then
// backs 2 MiB instead of 4 KiB, and where a first touch is dear (about 10 µs
// a page on some virtual machines) 2 MiB of rows cost 0.1 ms instead of
// 5 ms, an 8192 x 8192 sheet's 20 ms instead of 0.7 s. Below kLeastFromHeap
// such a block is a mapping of its own, placed on a huge page, since the
// heap's are placed anywhere and a block of a few huge pages would hold none
// whole; pages backed already cost less than any fresh one, so the block
// given back last is taken first where it fits. Without free blocks at hand
// the system's default for blocks that ask ("defrag" of "madvise") makes
// each first write wait while memory is compacted, which once made a load
// take a second instead of 0.3 s: then the block takes the heap's pages.
// Written here and there, a block asks for small pages explicitly, since on
// hosts whose transparent huge pages are "always" every scattered write
// would otherwise cost a whole 2 MiB page.
void* AllocateZeroedPages(std::size_t size, bool scattered, int& error) noexcept {
  bool zeroed = false;
  return Allocate(size, scattered, true, zeroed, error);
}

void* AllocatePages(std::size_t size, bool scattered, bool& zeroed, int& error) noexcept {
  return Allocate(size, scattered, false, zeroed, error);
}

void FreeZeroedPages(void* block) noexcept {
  if (block == nullptr) return;
  {
    MappedBlocks& mapped = Mapped();
    const std::lock_guard lock(mapped.mutex);
    for (auto at = mapped.blocks.begin(); at != mapped.blocks.end(); ++at) {
      if (at->start == block) {
        MappedBlocks::Block given_back = *at;
        mapped.blocks.erase(at);
        std::swap(given_back, mapped.kept);
        if (given_back.start != nullptr) munmap(given_back.start, given_back.length);
        return;
      }
    }
  }
  std::free(block);
}

void GiveBackKeptPages() noexcept {
  MappedBlocks& mapped = Mapped();
  const std::lock_guard lock(mapped.mutex);
  if (mapped.kept.start != nullptr) munmap(mapped.kept.start, mapped.kept.length);
  mapped.kept = {};
}

void ZeroPages(void* start, std::size_t size) noexcept {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto* const first = static_cast<std::uint8_t*>(start);
  auto* const end = first + size;
#ifdef __linux__
  // A private anonymous page reads zero after MADV_DONTNEED, as a fresh one.
  if (AdvisePages(start, size, page, MADV_DONTNEED)) {
    const WholePages whole = WholePagesWithin(start, size, page);
    std::memset(first, 0, whole.from - reinterpret_cast<std::uintptr_t>(first));
    std::memset(reinterpret_cast<void*>(whole.to), 0,
                reinterpret_cast<std::uintptr_t>(end) - whole.to);
    return;
  }
#else
  (void)page;
#endif
  std::memset(first, 0, size);
}

// Linux 5.14 and later; older kernels refuse the advice, which is harmless.
#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

void BackPagesNow(void* start, std::size_t size) noexcept {
#ifdef __linux__
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  AdvisePages(start, size, page, MADV_POPULATE_WRITE);
#else
  (void)start, (void)size;
#endif
}

void BackAndReachPagesNow(void* start, std::size_t size) noexcept {
#ifdef __linux__
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // A read of a page not backed would map the shared zero page.
  if (!AdvisePages(start, size, page, MADV_POPULATE_WRITE)) return;
  const WholePages whole = WholePagesWithin(start, size, page);
  for (auto at = whole.from; at < whole.to; at += page) {
    (void)*reinterpret_cast<const volatile std::uint8_t*>(at);
  }
#else
  (void)start, (void)size;
#endif
}

bool BacksPagesAhead() noexcept {
#ifdef __linux__
  return true;
#else
  return false;
#endif
}

}  // namespace velmora
