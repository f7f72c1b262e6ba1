/*
 * Gathers deflate data on the caller's thread and moves full buffers through a locked queue to a
 * spare thread, which runs the check on them in order. Walked buffers come back through a spare
 * list to be filled again. One condition variable serves both directions, for work and for
 * progress, and a refusal is final: it empties the queue and releases whoever waits.
 */
#include "imaging/decode/code_check_thread.h"

#include <algorithm>
#include <utility>

#include "base/spare_threads.h"

namespace velmora::png_decode {

namespace {

// The buffers of the last walk on this thread, kept for the next one.
constexpr std::size_t kMostSpareKept = 2;
thread_local std::vector<std::vector<std::uint8_t>> kept_spare;

}  // namespace

CodeCheckThread::CodeCheckThread(std::unique_ptr<DeflateCodeCheck>& check)
    : spare_(std::move(kept_spare)), walked_(RunOnSpareThread([this] { Run(); })) {
  kept_spare.clear();
  // The thread walks nothing before a piece is given, under the lock.
  const std::lock_guard lock(mutex_);
  // Moved only now, so that a throw while starting the thread leaves the check with the caller.
  check_ = std::move(check);
  TakeSpare();
}

CodeCheckThread::~CodeCheckThread() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  walked_.wait();
  if (spare_.size() > kMostSpareKept) spare_.resize(kMostSpareKept);
  kept_spare = std::move(spare_);
}

void CodeCheckThread::TakeSpare() {
  if (spare_.empty()) {
    // The piece that crosses the threshold is appended whole, hence the spare quarter: 320 KiB in
    // all.
    gathered_.reserve(kHandedOver + kHandedOver / 4);
    return;
  }
  gathered_ = std::move(spare_.back());
  spare_.pop_back();
  gathered_.clear();
}

void CodeCheckThread::Walk(std::span<const std::uint8_t> piece) {
  // Once the verdict is in, the rest need not be walked.
  if (piece.empty() || refused_) return;
  gathered_.insert(gathered_.end(), piece.begin(), piece.end());
  given_ += piece.size();
  // With 400 KiB given, an idle thread gets work at 50 KiB; from 1 MiB on, at 128 KiB.
  const std::size_t to_idle = std::clamp(given_ / 8, kLeastToIdle, kMostToIdle);
  if (gathered_.size() >= kHandedOver ||
      (gathered_.size() >= to_idle && idle_.load(std::memory_order_relaxed))) {
    HandOver();
  }
}

void CodeCheckThread::HandOver() {
  if (gathered_.empty()) return;
  std::unique_lock lock(mutex_);
  if (!refused_) {
    waiting_bytes_ += gathered_.size();
    pieces_.push_back(std::move(gathered_));
  }
  // A busy thread needs no wake: it looks at the queue again before it waits.
  const bool wake = idle_;
  gathered_ = {};
  TakeSpare();
  if (wake) changed_.notify_all();
  changed_.wait(lock, [this] { return refused_ || waiting_bytes_ <= kMostWaiting; });
}

bool CodeCheckThread::RefusedSoFar() { return refused_; }

bool CodeCheckThread::Verdict() {
  HandOver();
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, since the last piece leaves it before it is walked.
  changed_.wait(lock, [this] { return refused_ || (pieces_.empty() && !walking_); });
  return !refused_;
}

void CodeCheckThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    idle_ = true;
    changed_.wait(lock, [this] { return stop_ || !pieces_.empty(); });
    idle_ = false;
    if (stop_) return;
    std::vector<std::uint8_t> piece = std::move(pieces_.front());
    pieces_.pop_front();
    waiting_bytes_ -= piece.size();
    walking_ = true;
    lock.unlock();
    const bool sound = check_->Walk(piece);
    lock.lock();
    walking_ = false;
    spare_.push_back(std::move(piece));
    if (!sound) {
      refused_ = true;
      pieces_.clear();
      waiting_bytes_ = 0;
    }
    changed_.notify_all();
  }
}

}  // namespace velmora::png_decode
