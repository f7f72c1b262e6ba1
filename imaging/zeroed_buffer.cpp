#include "imaging/zeroed_buffer.h"

#include <cstdlib>

#include "imaging/failure.h"
#include "imaging/png_messages.h"

namespace velmora {

ZeroedBuffer::ZeroedBuffer(std::size_t size) {
  if (size == 0) return;
  // calloc maps large blocks straight from the system as untouched zero pages.
  auto* p = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (p == nullptr) throw Failure(png_messages::kOutOfMemory);
  data_.reset(p);
  size_ = size;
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
