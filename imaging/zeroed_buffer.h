#pragma once
// A large zero-filled byte buffer whose pages are only touched when written:
// a picture that declares a huge size costs nothing until rows are decoded.
// A writer of every byte may take it unzeroed (FirstWrites::kEveryByteInOrder).
#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora {

// How a buffer's bytes will first be written.
enum class FirstWrites {
  // Anywhere, perhaps sparsely: only the pages written cost memory, and
  // its pages are small ones whatever the system's huge-page setting.
  kScattered,
  // All of it, or a front part, in order: its pages are what the system
  // gives by default.
  kFrontToBack,
  // As kFrontToBack, by a writer that writes every byte it reads and clears
  // what it did not write with ZeroFrom: the buffer may come with memory used
  // before, not zeroed first.
  kEveryByteInOrder,
};

class ZeroedBuffer {
 public:
  ZeroedBuffer() = default;
  // Throws Failure("メモリが足りません") when the memory cannot be had.
  explicit ZeroedBuffer(std::size_t size, FirstWrites writes = FirstWrites::kScattered);
  // The buffer, or an empty one with `error` set to the system's error number
  // when the memory cannot be had; for callers that report it in their own words.
  static ZeroedBuffer Allocate(std::size_t size, FirstWrites writes, int& error) noexcept;

  // Makes the bytes from `offset` on zero where they may not be: those a
  // kEveryByteInOrder writer did not reach.
  void ZeroFrom(std::size_t offset) noexcept;
  // Whether bytes not yet written may be other than zero.
  bool MayHoldOldBytes() const { return may_hold_old_bytes_; }

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const noexcept;
  };
  std::unique_ptr<std::uint8_t, Free> data_;
  std::size_t size_ = 0;
  bool may_hold_old_bytes_ = false;
};

// a * b, or Failure("メモリが足りません") when the product does not fit size_t.
std::size_t CheckedMul(std::size_t a, std::size_t b);
std::size_t CheckedAdd(std::size_t a, std::size_t b);

}  // namespace velmora
