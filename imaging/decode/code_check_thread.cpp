#include "imaging/decode/code_check_thread.h"

#include <utility>

namespace velmora::png_decode {

CodeCheckThread::CodeCheckThread(std::unique_ptr<DeflateCodeCheck>& check)
    : thread_([this] { Run(); }) {
  // The thread walks nothing before a piece is given, under the lock.
  const std::lock_guard lock(mutex_);
  check_ = std::move(check);
}

CodeCheckThread::~CodeCheckThread() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void CodeCheckThread::Walk(std::span<const std::uint8_t> piece) {
  // Once the verdict is in, the rest need not be walked.
  if (piece.empty() || refused_) return;
  gathered_.insert(gathered_.end(), piece.begin(), piece.end());
  if (gathered_.size() >= kHandedOver) HandOver();
}

void CodeCheckThread::HandOver() {
  if (gathered_.empty()) return;
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    if (!refused_) pieces_.push_back(std::move(gathered_));
    wake = idle_;
  }
  gathered_ = {};
  gathered_.reserve(kHandedOver + kHandedOver / 4);
  if (wake) changed_.notify_all();
}

bool CodeCheckThread::RefusedSoFar() { return refused_; }

bool CodeCheckThread::Verdict() {
  HandOver();
  std::unique_lock lock(mutex_);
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
    walking_ = true;
    lock.unlock();
    const bool sound = check_->Walk(piece);
    lock.lock();
    walking_ = false;
    if (!sound) {
      refused_ = true;
      pieces_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace velmora::png_decode
