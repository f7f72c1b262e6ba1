#include "imaging/zeroed_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Asks for the block's whole 2 MiB spans to be backed by huge pages as they
// are first written: one fault instead of 512 each, which makes filling a
// large picture markedly faster. Only a hint: where the system declines, the
// block works as it is.
void PreferHugePages(std::uint8_t* block, std::size_t size) {
  if (size < 2 * kHugePage) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

ZeroedBuffer::ZeroedBuffer(std::size_t size, FirstWrites writes) {
  if (size == 0) return;
  // calloc maps large blocks straight from the system as untouched zero pages.
  auto* p = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (p == nullptr) throw Failure(png_messages::kOutOfMemory);
  data_.reset(p);
  size_ = size;
  if (writes == FirstWrites::kFrontToBack) PreferHugePages(p, size);
}

void ZeroedBuffer::Free::operator()(std::uint8_t* p) const noexcept { std::free(p); }

std::size_t CheckedMul(std::size_t a, std::size_t b) {
  std::size_t result = 0;
  if (__builtin_mul_overflow(a, b, &result)) throw Failure(png_messages::kOutOfMemory);
  return result;
}

std::size_t CheckedAdd(std::size_t a, std::size_t b) {
  std::size_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) throw Failure(png_messages::kOutOfMemory);
  return result;
}

}  // namespace velmora
