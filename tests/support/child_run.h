#pragma once
// Runs a piece of work in a forked child, so that a test can see how much
// memory it took at its peak and whether it ended by itself: an out-of-memory
// kill or a crash ends the child, not the test program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <string>

#include "tests/support/sanitizer_build.h"

namespace velmora::testing {

struct ChildOutcome {
  bool exited = false;  // false: killed by a signal
  int signal = 0;
  std::string text;      // what the work returned, or the text of what it threw
  long peak_rss_kb = 0;  // the child's largest resident set
};

// `work` returns a text (for example the message it ended with); an exception
// it throws is reported by its what() text.
inline ChildOutcome RunInChild(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    std::string text;
    try {
      text = work();
    } catch (const std::exception& e) {
      text = e.what();
    }
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = write(pipe_ends[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    close(pipe_ends[1]);
    _exit(0);
  }
  close(pipe_ends[1]);
  ChildOutcome outcome;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.text.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  outcome.exited = WIFEXITED(status);
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.peak_rss_kb = usage.ru_maxrss;
  return outcome;
}

}  // namespace velmora::testing
