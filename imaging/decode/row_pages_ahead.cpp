/*
 * Runs a thread that backs the picture's colour and alpha pages step by step, staying a fixed lead
 * ahead of the rows reported through written_. Once the lead is reached the thread sleeps and
 * leaves in wake_at_ the row that should wake it, so the writer takes the mutex only from that row
 * on. The thread ends when the last row is backed or the destructor sets stop_.
 */
#include "imaging/decode/row_pages_ahead.h"

#include <algorithm>
#include <limits>

#include "base/zeroed_pages.h"

namespace velmora::png_decode {

RowPagesAhead::RowPagesAhead(std::uint8_t* colour, std::size_t colour_bytes, std::uint8_t* alpha,
                             std::size_t alpha_bytes, std::uint32_t rows)
    : colour_(colour),
      colour_bytes_(colour_bytes),
      alpha_(alpha),
      alpha_bytes_(alpha_bytes),
      rows_(rows) {
  const std::size_t row_bytes = std::max<std::size_t>(colour_bytes + alpha_bytes, 1);
  // With rows of 12000 bytes a step is 87 rows and the lead 699. `rows` must be at least 1, or the
  // clamp's bounds cross.
  step_rows_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(kStep / row_bytes, 1, rows));
  ahead_rows_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(kAhead / row_bytes, 1, rows));
  thread_ = std::thread([this] { Run(); });
}

RowPagesAhead::~RowPagesAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Passing through the mutex keeps the notification from falling between the thread's test of its
// condition and its sleep.
void RowPagesAhead::Wake() {
  { const std::lock_guard lock(mutex_); }
  wake_.notify_all();
}

void RowPagesAhead::Run() {
  std::uint32_t backed = 0;  // rows whose pages are backed
  const auto ahead_of_writes = [this] { return std::uint64_t{written_.load()} + ahead_rows_; };
  std::unique_lock lock(mutex_);
  while (!stop_ && backed < rows_) {
    const auto until =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(rows_, ahead_of_writes()));
    if (backed >= until) {
      // Far enough ahead: wait until the writes have gone a step further. A
      // wake missed leaves the pages to the writes; the wait ends by the
      // destructor at the latest.
      wake_at_.store(backed - ahead_rows_ + step_rows_);
      wake_.wait(lock, [&] { return stop_ || ahead_of_writes() > backed; });
      wake_at_.store(std::numeric_limits<std::uint32_t>::max());
      continue;
    }
    const std::uint32_t rows = std::min(step_rows_, until - backed);
    lock.unlock();
    BackPagesNow(colour_ + std::size_t{backed} * colour_bytes_, std::size_t{rows} * colour_bytes_);
    if (alpha_ != nullptr) {
      BackPagesNow(alpha_ + std::size_t{backed} * alpha_bytes_, std::size_t{rows} * alpha_bytes_);
    }
    backed += rows;
    lock.lock();
  }
}

}  // namespace velmora::png_decode
