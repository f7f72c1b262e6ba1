#pragma once
// Whether a page already has its memory: a block the process had before (a
// heap block reused) is backed, and backing it again ahead of its writes
// would only walk its pages.
namespace velmora {

// Whether the page that holds `address` has its memory now. Only a hint:
// false where the system cannot tell.
bool PageIsBacked(const void* address) noexcept;

}  // namespace velmora
