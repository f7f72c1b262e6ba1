#pragma once
// Threads for short jobs beside the caller's work (a decode's checks), kept
// waiting after a job for the next: starting and joining a thread costs
// 0.05 to 0.2 ms on some virtual machines, as much as a small file's whole
// decode gains from the second processor.
#include <functional>
#include <future>

namespace velmora {

// Runs `job` on a thread of its own: one that waits after an earlier job
// where there is one, a new one otherwise. The future is ready once `job`
// has returned (holding what it threw). A thread that waits ten seconds
// with nothing to do ends. Throws std::system_error where no thread can be
// had.
std::future<void> RunOnSpareThread(std::function<void()> job);

}  // namespace velmora
