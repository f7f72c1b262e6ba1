#pragma once
// Waiting for a child process with a deadline: a child that does not end in
// time is killed, so a test fails instead of hanging.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace velmora::testing {

// Waits for `pid` to end and gives its wait status. Returns false when it
// was still running at the deadline and had to be killed.
inline bool WaitForChild(pid_t pid, int& status, std::chrono::milliseconds deadline) {
  const auto give_up = std::chrono::steady_clock::now() + deadline;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace velmora::testing
