#pragma once
// The peak resident size of a program run as a user runs it. Linux's
// ru_maxrss keeps what a process held before its exec, and a child forked
// from a benchmark holding large fixtures starts out that large; so programs
// are started by a launcher forked at the very start, while the benchmark is
// still small. Call StartProgramLauncher() first thing in main().
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace velmora::bench {

namespace launcher_detail {

inline int g_request = -1;  // the launcher's end for requests, in the benchmark
inline int g_reply = -1;
inline pid_t g_pid = -1;

inline bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// One program run: its peak in KiB, or -1 when it did not exit with 0.
inline std::int64_t RunOne(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

// The launcher's loop: a request is a byte count and the arguments, each
// ended by NUL; it ends when the benchmark closes its end.
[[noreturn]] inline void Serve(int requests, int replies) {
  std::uint32_t size = 0;
  while (ReadAll(requests, &size, sizeof size)) {
    std::string block(size, '\0');
    if (!ReadAll(requests, block.data(), size)) break;
    std::vector<std::string> args;
    for (std::size_t at = 0; at < block.size();) {
      const std::size_t end = block.find('\0', at);
      args.push_back(block.substr(at, end - at));
      at = end + 1;
    }
    const std::int64_t peak = RunOne(args);
    if (!WriteAll(replies, &peak, sizeof peak)) break;
  }
  _exit(0);
}

inline void StopLauncher() {
  close(g_request);
  close(g_reply);
  waitpid(g_pid, nullptr, 0);
}

}  // namespace launcher_detail

inline void StartProgramLauncher() {
  using namespace launcher_detail;
  int requests[2], replies[2];
  if (pipe(requests) != 0 || pipe(replies) != 0) return;
  g_pid = fork();
  if (g_pid == 0) {
    close(requests[1]);
    close(replies[0]);
    Serve(requests[0], replies[1]);
  }
  close(requests[0]);
  close(replies[1]);
  g_request = requests[1];
  g_reply = replies[0];
  std::atexit(StopLauncher);
}

// Runs args[0] with its arguments, standard output discarded; its peak
// resident size in KiB, or -1 when it failed or there is no launcher.
inline std::int64_t ProgramPeakKiB(const std::vector<std::string>& args) {
  using namespace launcher_detail;
  if (g_pid <= 0) return -1;
  std::string block;
  for (const std::string& a : args) block += a + '\0';
  const auto size = static_cast<std::uint32_t>(block.size());
  std::int64_t peak = -1;
  if (!WriteAll(g_request, &size, sizeof size) || !WriteAll(g_request, block.data(), size) ||
      !ReadAll(g_reply, &peak, sizeof peak)) {
    return -1;
  }
  return peak;
}

}  // namespace velmora::bench
