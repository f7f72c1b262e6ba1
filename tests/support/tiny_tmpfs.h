#pragma once
// A tmpfs of a few pages mounted on a folder: a real full disk (and a real
// shortage of inodes) for the program's writes. It is mounted in a forked
// child that has a user and mount namespace of its own, so no user needs to
// be root and the machine's own mounts are never touched; the part of the
// test that needs the disk runs in that child.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/child_wait.h"

namespace velmora::testing {
namespace tiny_tmpfs {

constexpr int kSkipped = 77;  // the child's exit code when it could not mount

inline bool WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.flush();
  return static_cast<bool>(file);
}

// Gives the calling process mounts of its own. Returns why it cannot, or "".
inline std::string EnterPrivateMounts() {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
    // Root inside the namespace is this user outside it.
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
      return "cannot map the user into a user namespace";
    }
  } else if (const int user_err = errno; unshare(CLONE_NEWNS) != 0) {
    return std::string("the kernel gives no private user and mount namespace here (") +
           std::strerror(user_err) + ")";
  }
  // Nothing mounted here may reach the machine's own mounts.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("cannot make the mounts private: ") + std::strerror(errno);
  }
  return "";
}

}  // namespace tiny_tmpfs

// Runs `work` in a child process that sees a tmpfs with mount `options`
// (e.g. "size=64k" or "size=64k,nr_inodes=4") on `folder`. The child's failed
// expectations are printed by the child and fail the test here. Returns ""
// when `work` ran, otherwise why the disk could not be made (to skip with).
inline std::string RunOnTinyDisk(const std::string& folder, const std::string& options,
                                 const std::function<void()>& work) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return std::string("no pipe: ") + std::strerror(errno);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    std::string why = tiny_tmpfs::EnterPrivateMounts();
    if (why.empty() &&
        mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    if (!why.empty()) {
      [[maybe_unused]] const ssize_t sent = write(pipe_ends[1], why.data(), why.size());
      _exit(tiny_tmpfs::kSkipped);
    }
    close(pipe_ends[1]);  // mounted: the parent stops reading and waits
    work();
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  close(pipe_ends[1]);
  std::string why;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    why.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  // The work itself runs under a deadline.
  int status = 0;
  if (!WaitForChild(pid, status, std::chrono::minutes(2))) {
    ADD_FAILURE() << "the work on the tiny disk did not end in time";
    return "";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == tiny_tmpfs::kSkipped) return why;
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the work on the tiny disk ended by signal " << WTERMSIG(status);
  } else if (WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the work on the tiny disk failed its checks (printed above)";
  }
  return "";
}

}  // namespace velmora::testing
