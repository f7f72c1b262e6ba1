#include "base/zeroed_pages.h"

#include <windows.h>

#include <cstring>

namespace velmora {

// Committed pages are zero until written and take physical memory only then;
// Windows gives large pages only to a program that asks for them and holds
// the privilege, so the order of first writes needs no advice here.
void* AllocateZeroedPages(std::size_t size, bool /*scattered*/, int& error) noexcept {
  error = 0;
  void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) error = static_cast<int>(GetLastError());
  return block;
}

// Every block is fresh from the system, so zero already.
void* AllocatePages(std::size_t size, bool scattered, bool& zeroed, int& error) noexcept {
  zeroed = true;
  return AllocateZeroedPages(size, scattered, error);
}

// Written as it stands: a block here is never reused, so its callers clear
// only bytes they wrote.
void ZeroPages(void* start, std::size_t size) noexcept { std::memset(start, 0, size); }

// Windows has no call that backs committed pages ahead of their first
// writes; they are backed as they are written.
void BackPagesNow(void* /*start*/, std::size_t /*size*/) noexcept {}
void BackAndReachPagesNow(void* /*start*/, std::size_t /*size*/) noexcept {}
bool BacksPagesAhead() noexcept { return false; }

// Blocks go back to the system as they are freed: none are kept.
void GiveBackKeptPages() noexcept {}

void FreeZeroedPages(void* block) noexcept {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace velmora
