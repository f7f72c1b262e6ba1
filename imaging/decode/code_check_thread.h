#pragma once
// DeflateCodeCheck's walk on a thread of its own, beside the inflater: the
// walk reads every symbol of the data, as long as ISA-L takes to inflate it,
// and on a large image it would add as much again to the decode. The pieces
// are copied as they are given, so the caller's buffers may change at once,
// and handed over a few hundred KiB at a time: each wake of the thread costs
// a system call, which on some virtual machines takes longer than walking an
// IDAT chunk of 8 KiB.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "imaging/decode/deflate_code_check.h"

namespace velmora::png_decode {

class CodeCheckThread {
 public:
  // Starts the walk on a spare thread, which goes on with `check` (taken
  // only once the walk runs); throws std::system_error where none can be had.
  explicit CodeCheckThread(std::unique_ptr<DeflateCodeCheck>& check);
  // Stops the walk where it is and waits until it has returned.
  ~CodeCheckThread();
  CodeCheckThread(const CodeCheckThread&) = delete;
  CodeCheckThread& operator=(const CodeCheckThread&) = delete;

  // Hands the next piece of deflate data to the walk.
  void Walk(std::span<const std::uint8_t> piece);
  // Pieces are gathered until they come to this many bytes.
  static constexpr std::size_t kHandedOver = 256 * 1024;
  // While the thread waits for work, pieces are handed over as soon as they
  // come to an eighth of the data given so far, at least kLeastToIdle and
  // at most kMostToIdle: the walk then keeps pace with the inflate, and
  // little is left to walk once the data ends, while a large stream does
  // not wake the thread for every few kilobytes (each wake costs about as
  // much as walking 2 KiB on a virtual machine).
  static constexpr std::size_t kLeastToIdle = 16 * 1024;
  static constexpr std::size_t kMostToIdle = kHandedOver / 2;
  // The hand-over waits while the thread has this many bytes still to walk:
  // a walk that falls behind (its thread given little time on a busy
  // machine) holds no more than this much copied data.
  static constexpr std::size_t kMostWaiting = 2 * kHandedOver;
  // Whether the walk has found what zlib refuses in the data walked so far.
  bool RefusedSoFar();
  // Waits until every piece given has been walked; true where none of them
  // holds what zlib refuses.
  bool Verdict();

 private:
  void Run();
  // Hands the gathered pieces to the thread.
  void HandOver();
  // Makes gathered_ an empty buffer: a walked one where there is one, since
  // a new one costs a first-touch fault every 4 KiB. Under the lock.
  void TakeSpare();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> pieces_;  // handed over, not yet walked
  std::size_t waiting_bytes_ = 0;                 // in pieces_
  bool walking_ = false;                          // a piece is being walked
  std::atomic<bool> idle_ = false;      // the thread waits for a piece; set under the lock
  std::atomic<bool> refused_ = false;   // set under the lock
  std::vector<std::uint8_t> gathered_;  // given, not yet handed over
  std::size_t given_ = 0;               // bytes given, all told
  std::vector<std::vector<std::uint8_t>> spare_;  // walked, to be filled again
  bool stop_ = false;
  std::unique_ptr<DeflateCodeCheck> check_;  // used by the thread alone
  std::future<void> walked_;                 // last: started once the rest is made
};

}  // namespace velmora::png_decode
