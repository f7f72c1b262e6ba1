#pragma once
// The rows' side of a large image's decode on a thread of its own: the
// calling thread inflates into blocks and hands each one over whole, in
// order; this thread makes rows of it while the next is inflated. Blocks
// are large so that a wake (tens of microseconds) is rare.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::png_decode {

// A buffer of inflated bytes passed between the two threads.
struct InflatedBlock {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;  // of the whole buffer
  std::size_t end = 0;   // the bytes written end here
};

class RowsThread {
 public:
  // Makes rows of one block, on the thread; may trade the block's buffer for
  // one of its own, which then goes back to the caller as a free block.
  using TakeBlock = std::function<void(InflatedBlock&)>;

  // Starts the thread with `blocks` free for the caller to fill; throws
  // std::system_error where no thread can be had.
  RowsThread(TakeBlock take, std::vector<InflatedBlock> blocks);
  // Stops once the block in hand is taken, dropping those still given, and
  // waits for the thread.
  ~RowsThread();
  RowsThread(const RowsThread&) = delete;
  RowsThread& operator=(const RowsThread&) = delete;

  // A block to fill; waits until one is free. Throws the failure that
  // stopped the rows instead, once there is one.
  InflatedBlock Free();
  // Hands a filled block over to be made into rows after those given before.
  void Give(InflatedBlock block);
  // Waits until every block given has been made into rows; throws the
  // failure that stopped the rows, if any (each time it is called).
  void Drain();

 private:
  void Run();

  TakeBlock take_;
  std::mutex mutex_;
  std::condition_variable given_changed_;  // the thread waits on it
  std::condition_variable taken_changed_;  // the caller waits on it
  std::deque<InflatedBlock> given_;        // given, not yet taken
  std::vector<InflatedBlock> free_;
  bool taking_ = false;  // the thread is making rows of a block
  bool stop_ = false;
  std::exception_ptr failure_;  // what stopped the rows; the thread has ended
  std::thread thread_;          // last: started once the rest is made
};

}  // namespace velmora::png_decode
