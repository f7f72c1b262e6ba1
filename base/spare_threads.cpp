#include "base/spare_threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "base/process_id.h"

namespace velmora {
namespace {

// Long enough to serve the next file of a batch or the next Open, short
// enough that an idle program holds no threads.
constexpr std::chrono::seconds kSpareThreadWait{10};

struct Pool {
  std::uint64_t process = ThisProcessId();
  std::mutex mutex;
  std::condition_variable work;
  std::deque<std::packaged_task<void()>> jobs;
  std::size_t waiting = 0;  // threads that wait for a job
};

// Never destroyed: a waiting thread may outlive the program's statics. A
// process forked from this one has none of its threads, so it starts a pool
// of its own (the old one, whose lock a thread may have held at the fork, is
// left alone).
std::atomic<Pool*> the_pool{nullptr};

Pool& ThePool() {
  Pool* pool = the_pool.load();
  if (pool == nullptr || pool->process != ThisProcessId()) {
    Pool* fresh = new Pool;
    if (the_pool.compare_exchange_strong(pool, fresh)) return *fresh;
    delete fresh;  // another thread made one first
    return *pool;
  }
  return *pool;
}

void Serve(Pool& pool) {
  std::unique_lock lock(pool.mutex);
  for (;;) {
    ++pool.waiting;
    const bool given =
        pool.work.wait_for(lock, kSpareThreadWait, [&] { return !pool.jobs.empty(); });
    --pool.waiting;
    if (!given) return;
    std::packaged_task<void()> job = std::move(pool.jobs.front());
    pool.jobs.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace

std::future<void> RunOnSpareThread(std::function<void()> job) {
  std::packaged_task<void()> task(std::move(job));
  std::future<void> done = task.get_future();
  Pool& pool = ThePool();
  const std::lock_guard lock(pool.mutex);
  pool.jobs.push_back(std::move(task));
  if (pool.waiting >= pool.jobs.size()) {
    pool.work.notify_one();
    return done;
  }
  try {
    std::thread([&pool] { Serve(pool); }).detach();
  } catch (...) {
    pool.jobs.pop_back();
    throw;
  }
  return done;
}

}  // namespace velmora
