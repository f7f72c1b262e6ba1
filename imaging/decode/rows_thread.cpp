/*
 * Passes blocks round between a caller that fills them and one thread that makes rows of them:
 * free_ to the caller, given_ to the thread in order, then back to free_. One mutex guards both
 * lists and the flags. The first exception from take_ ends the thread and is kept in failure_,
 * which Free and Drain rethrow.
 */
#include "imaging/decode/rows_thread.h"

#include <utility>

namespace velmora::png_decode {

RowsThread::RowsThread(TakeBlock take, std::vector<InflatedBlock> blocks)
    : take_(std::move(take)), free_(std::move(blocks)) {
  thread_ = std::thread([this] { Run(); });
}

RowsThread::~RowsThread() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  given_changed_.notify_one();
  thread_.join();
}

InflatedBlock RowsThread::Free() {
  std::unique_lock lock(mutex_);
  // A failure wins over a free block, so the caller stops filling at once.
  taken_changed_.wait(lock, [this] { return failure_ || !free_.empty(); });
  if (failure_) std::rethrow_exception(failure_);
  InflatedBlock block = std::move(free_.back());
  free_.pop_back();
  return block;
}

void RowsThread::Give(InflatedBlock block) {
  {
    const std::lock_guard lock(mutex_);
    if (failure_) {
      // The rows have stopped: the block is only kept.
      free_.push_back(std::move(block));
      return;
    }
    given_.push_back(std::move(block));
  }
  given_changed_.notify_one();
}

void RowsThread::Drain() {
  std::unique_lock lock(mutex_);
  taken_changed_.wait(lock, [this] { return failure_ || (given_.empty() && !taking_); });
  if (failure_) std::rethrow_exception(failure_);
}

void RowsThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    given_changed_.wait(lock, [this] { return stop_ || !given_.empty(); });
    if (stop_) return;
    InflatedBlock block = std::move(given_.front());
    given_.pop_front();
    // The block has left given_ but is not yet rows; without this flag Drain would return too
    // early.
    taking_ = true;
    // take_ runs unlocked, so the caller can fetch and give blocks meanwhile.
    lock.unlock();
    std::exception_ptr failure;
    try {
      take_(block);
    } catch (...) {
      failure = std::current_exception();  // the caller throws it
    }
    lock.lock();
    taking_ = false;
    free_.push_back(std::move(block));
    if (failure) {
      failure_ = failure;
      for (InflatedBlock& left : given_) free_.push_back(std::move(left));
      given_.clear();
    }
    // Wakes the caller only where it waits: a free block or the drain.
    taken_changed_.notify_one();
    if (failure_) return;
  }
}

}  // namespace velmora::png_decode
