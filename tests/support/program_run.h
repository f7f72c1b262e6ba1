#pragma once
// Runs a program as a child process with its output captured in files, and
// waits for its end with a deadline: a program that does not end in time is
// killed and reported, instead of hanging the test.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_wait.h"
#include "tests/support/temp_dir.h"

namespace velmora::testing {

struct ProgramEnd {
  bool exited = false;     // false: ended by a signal
  int code = -1;           // the exit code, when it exited
  int signal = 0;          // the signal that ended it, when one did
  bool timed_out = false;  // killed at the deadline
  std::string out;
  std::string err;
};

class StartedProgram {
 public:
  // Starts `program` with `args`, in `folder` when one is given.
  StartedProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& folder = "") {
    const std::string out = capture_.File("out"), err = capture_.File("err");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(127);
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~StartedProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t Pid() const { return pid_; }

  // Waits for the program's end; one still running at the deadline is killed.
  ProgramEnd Wait(std::chrono::milliseconds deadline = std::chrono::minutes(2)) {
    ProgramEnd end;
    int status = 0;
    end.timed_out = !WaitForChild(pid_, status, deadline);
    pid_ = -1;
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.out = ReadText(capture_.File("out"));
    end.err = ReadText(capture_.File("err"));
    return end;
  }

 private:
  TempDir capture_;
  pid_t pid_ = -1;
};

inline ProgramEnd RunProgramToEnd(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& folder = "") {
  return StartedProgram(program, args, folder).Wait();
}

}  // namespace velmora::testing
