#pragma once
// Large zero-filled blocks from the system, whose pages cost memory only once
// written, with the page size chosen by how they will first be written.
#include <cstddef>

namespace velmora {

// A block of `size` zero bytes (size > 0), or null with `error` set to the
// system's error number. `scattered`: its first writes fall here and there,
// so it asks for small pages where the system would otherwise give huge ones.
void* AllocateZeroedPages(std::size_t size, bool scattered, int& error) noexcept;

// As AllocateZeroedPages, for a caller that writes every byte before it
// reads it, or clears what it did not write with ZeroPages: a block that
// reuses memory written before is not zeroed first. `zeroed` tells whether
// every byte is zero (a block fresh from the system).
void* AllocatePages(std::size_t size, bool scattered, bool& zeroed, int& error) noexcept;

// Makes [start, start + size) of a block zero. The whole pages within are
// handed back to the system, which gives zero pages at their next touch:
// clearing a large part never written costs no memory.
void ZeroPages(void* start, std::size_t size) noexcept;

// Gives back a block of AllocateZeroedPages or AllocatePages; null is ignored.
void FreeZeroedPages(void* block) noexcept;

// Hands back to the system the memory of blocks given back and kept for
// reuse, as malloc_trim does for the heap's.
void GiveBackKeptPages() noexcept;

// Asks the system to give the whole pages within [start, start + size) their
// memory now, in one call, where their first writes would take one fault
// each. Only advice: where the system cannot, the first writes do it.
void BackPagesNow(void* start, std::size_t size) noexcept;

// BackPagesNow, and then a read of each of those pages: a virtual machine
// that keeps its own map of the process's pages learns of a page only at
// the process's first access to it, a trap to the host that the system's
// backing does not spare (about 4 µs a page on one), and the reads take
// those traps here. Only for memory that no other thread uses meanwhile.
void BackAndReachPagesNow(void* start, std::size_t size) noexcept;

// Whether the two calls above do anything here: a thread started to make
// them would otherwise only wake.
bool BacksPagesAhead() noexcept;

}  // namespace velmora
