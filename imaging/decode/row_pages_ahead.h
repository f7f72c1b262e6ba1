#pragma once
// Backs the pages of a large picture's rows a few MiB ahead of the decoder's
// writes, on a thread of its own: the first write of a fresh page costs a
// fault, and on a picture of tens of MiB the faults take as long as the
// decoding itself. The memory is the rows' own, backed when written anyway;
// a decode that fails part-way has backed at most kAhead bytes more.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>

namespace velmora::png_decode {

class RowPagesAhead {
 public:
  // How far ahead of the rows written the pages are backed, and in what steps.
  static constexpr std::size_t kAhead = std::size_t{8} << 20;
  static constexpr std::size_t kStep = std::size_t{1} << 20;

  // For `rows` rows of `colour_bytes` in `colour` and `alpha_bytes` in
  // `alpha` (null for none). Starts the thread; throws std::system_error
  // where none can be had.
  RowPagesAhead(std::uint8_t* colour, std::size_t colour_bytes, std::uint8_t* alpha,
                std::size_t alpha_bytes, std::uint32_t rows);
  // Stops where it is and waits for the thread.
  ~RowPagesAhead();
  RowPagesAhead(const RowPagesAhead&) = delete;
  RowPagesAhead& operator=(const RowPagesAhead&) = delete;

  // The rows before `row` have been written.
  void Written(std::uint32_t row) {
    written_.store(row);
    if (row >= wake_at_.load()) Wake();
  }

 private:
  void Wake();
  void Run();

  std::uint8_t* const colour_;
  const std::size_t colour_bytes_;
  std::uint8_t* const alpha_;
  const std::size_t alpha_bytes_;
  const std::uint32_t rows_;
  std::uint32_t step_rows_ = 1;   // rows of about kStep bytes
  std::uint32_t ahead_rows_ = 1;  // rows of about kAhead bytes

  std::atomic<std::uint32_t> written_{0};
  // The row whose writing wakes the thread, once it waits.
  std::atomic<std::uint32_t> wake_at_{std::numeric_limits<std::uint32_t>::max()};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace velmora::png_decode
