// Jobs run on spare threads beside the caller's, each on a thread of its
// own while others run, and a thread kept waiting after a job serves the
// next one, in a process forked from this one too (which has none of this
// one's threads).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/spare_threads.h"
#include "tests/support/child_run.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 10s;

TEST(SpareThreads, JobsRunAtOnceOnThreadsOfTheirOwnAndHoldWhatTheyThrow) {
  // Four jobs that each wait for all four to have started: they end only if
  // every one has a thread of its own.
  constexpr int kJobs = 4;
  std::atomic<int> started = 0;
  std::vector<std::future<void>> done;
  for (int i = 0; i < kJobs; ++i) {
    done.push_back(RunOnSpareThread([&started] {
      ++started;
      const auto until = std::chrono::steady_clock::now() + kDeadline;
      while (started < kJobs && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
      }
      if (started < kJobs) throw std::runtime_error("the jobs did not all run at once");
    }));
  }
  for (std::future<void>& d : done) {
    ASSERT_EQ(d.wait_for(2 * kDeadline), std::future_status::ready);
    EXPECT_NO_THROW(d.get());
  }
  // The threads now wait for more; one of them takes the next job.
  std::future<void> thrown = RunOnSpareThread([] { throw std::runtime_error("held"); });
  ASSERT_EQ(thrown.wait_for(kDeadline), std::future_status::ready);
  EXPECT_THROW(thrown.get(), std::runtime_error);
}

TEST(SpareThreads, AForkedProcessRunsJobsOnThreadsOfItsOwn) {
  // A thread of this process waits after its job when the fork comes.
  std::future<void> first = RunOnSpareThread([] {});
  ASSERT_EQ(first.wait_for(kDeadline), std::future_status::ready);
  const testing::ChildOutcome outcome = testing::RunInChild([] {
    std::atomic<bool> ran = false;
    std::future<void> done = RunOnSpareThread([&ran] { ran = true; });
    if (done.wait_for(kDeadline) != std::future_status::ready) return std::string("never ran");
    return std::string(ran ? "ran" : "ready but not run");
  });
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.text, "ran");
}

}  // namespace
}  // namespace velmora
