#include "imaging/zeroed_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/failure.h"
#include "imaging/png_messages.h"

namespace velmora {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Gives the system advice about the pages of a block that lie wholly inside
// it, aligned to `align`. Only advice: where the system declines, the block
// works as it is.
void AdvisePages(std::uint8_t* block, std::size_t size, std::size_t align, int advice) {
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + align - 1) & ~(align - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(align - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, advice);
}

// Sets a large block's page size by how it will first be written. Written
// front to back, it takes what the system gives by default. It does not ask
// for huge pages: where the system has no free ones at hand, its default
// for blocks that ask ("defrag" of "madvise") makes each first write wait
// while memory is compacted, and loading an 8192 x 8192 sheet then took a
// second instead of 0.3 s. Written here and there, it asks for small pages
// explicitly, since on hosts whose transparent huge pages are "always" every
// scattered write would otherwise cost a whole 2 MiB page.
void ChoosePageSize(std::uint8_t* block, std::size_t size, FirstWrites writes) {
  if (size < kHugePage || writes == FirstWrites::kFrontToBack) return;
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  AdvisePages(block, size, page, MADV_NOHUGEPAGE);
}

}  // namespace

ZeroedBuffer::ZeroedBuffer(std::size_t size, FirstWrites writes) {
  int error = 0;
  *this = Allocate(size, writes, error);
  if (error != 0) throw Failure(png_messages::kOutOfMemory);
}

ZeroedBuffer ZeroedBuffer::Allocate(std::size_t size, FirstWrites writes, int& error) noexcept {
  ZeroedBuffer buffer;
  error = 0;
  if (size == 0) return buffer;
  // calloc maps large blocks straight from the system as untouched zero pages.
  errno = 0;
  auto* p = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (p == nullptr) {
    error = errno != 0 ? errno : ENOMEM;
    return buffer;
  }
  buffer.data_.reset(p);
  buffer.size_ = size;
  ChoosePageSize(p, size, writes);
  return buffer;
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
