/*
 * Obtains pages of memory for a byte buffer and hands them to a unique_ptr whose deleter gives
 * them back. Allocate reports a failure through an error number, and the throwing constructor is
 * built on it. A flag set at allocation later decides whether ZeroFrom has anything to clear. The
 * checked sums turn a size that would wrap into the same Failure as memory that cannot be had.
 */
#include "imaging/zeroed_buffer.h"

#include "base/failure.h"
#include "base/zeroed_pages.h"
#include "imaging/png_messages.h"

namespace velmora {

ZeroedBuffer::ZeroedBuffer(std::size_t size, FirstWrites writes) {
  int error = 0;
  *this = Allocate(size, writes, error);
  if (error != 0) throw Failure(png_messages::kOutOfMemory);
}

ZeroedBuffer ZeroedBuffer::Allocate(std::size_t size, FirstWrites writes, int& error) noexcept {
  ZeroedBuffer buffer;
  error = 0;
  if (size == 0) return buffer;
  const bool scattered = writes == FirstWrites::kScattered;
  bool zeroed = true;
  auto* p = static_cast<std::uint8_t*>(writes == FirstWrites::kEveryByteInOrder
                                           ? AllocatePages(size, scattered, zeroed, error)
                                           : AllocateZeroedPages(size, scattered, error));
  if (p == nullptr) return buffer;
  buffer.data_.reset(p);
  buffer.size_ = size;
  // Only the AllocatePages path can change zeroed; on the other path it stays true.
  buffer.may_hold_old_bytes_ = !zeroed;
  return buffer;
}

void ZeroedBuffer::ZeroFrom(std::size_t offset) noexcept {
  // The offset test also keeps size_ - offset from wrapping below zero.
  if (!may_hold_old_bytes_ || offset >= size_) return;
  ZeroPages(data_.get() + offset, size_ - offset);
}

void ZeroedBuffer::Free::operator()(std::uint8_t* p) const noexcept { FreeZeroedPages(p); }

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
