// velmora-export's progress bar: drawn on standard error only when that is
// a terminal, and cleared before "Done." and the lines below it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/child_wait.h"
#include "tests/support/png_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Runs the exporter under both conditions that decide whether a bar is drawn and searches the
// captured text for the bar's characters. One test lets RunProgramToEnd capture standard error;
// the other forks by hand, because it has to put a pseudo-terminal on descriptor 2 and drain it
// while the program runs. Both share a fixture whose scenario yields a skip note, so there is text
// that has to survive after the bar is cleared.
constexpr char kSkippedNote[] = "was skipped";

class ExportProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<std::uint8_t>> rows(64, std::vector<std::uint8_t>(64 * 4));
    for (std::size_t y = 0; y < rows.size(); ++y) {
      // x counts bytes, four to a pixel, so alpha varies as well. The cast keeps the low eight
      // bits: x = 40, y = 1 gives 283, stored as 27.
      for (std::size_t x = 0; x < rows[y].size(); ++x) rows[y][x] = std::uint8_t(x * 7 + y * 3);
    }
    testing::WriteBytes(sheet_, testing::MakePng(64, 64, 8, 6, rows));
    // The second line is skipped: "Done." has a line below it.
    testing::WriteText(scenario_, "a 0 1 2 3 4 5 6 7\r\n\r\nb 7 6 5 4 3 2 1 0\r\n");
  }
  std::vector<std::string> Args() const {
    return {"--h", "4", "--v", "4", sheet_, scenario_, out_.path()};
  }

  // Declared before the two paths below, which are initialised from dir_; members are initialised
  // in declaration order.
  testing::TempDir dir_;
  testing::TempDir out_;
  const std::string sheet_ = dir_.File("sheet.png");
  const std::string scenario_ = dir_.File("scenario.txt");
};

TEST_F(ExportProgressBarTest, NoBarWhenStandardErrorIsNoTerminal) {
  const testing::ProgramEnd end = testing::RunProgramToEnd(VELMORA_EXPORT_BINARY, Args());
  ASSERT_TRUE(end.exited && end.code == 0) << end.err;
  EXPECT_EQ(end.out, "Done.\n");
  EXPECT_NE(end.err.find(kSkippedNote), std::string::npos) << end.err;
  EXPECT_EQ(end.err.find('\r'), std::string::npos) << end.err;
  EXPECT_EQ(end.err.find('\033'), std::string::npos) << end.err;
  EXPECT_EQ(end.err.find('['), std::string::npos) << end.err;
}

TEST_F(ExportProgressBarTest, OnATerminalTheBarIsDrawnAndClearedBeforeTheNotes) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    GTEST_SKIP() << "this machine gives no pseudo-terminal";
  }
  const std::string side = ptsname(terminal);
  const std::string out_file = dir_.File("out");
  std::vector<std::string> args = Args();
  // Built before fork so that the child only has to open, redirect and exec. The pointers lead
  // into args, which must stay alive and unchanged until then.
  std::vector<char*> argv{const_cast<char*>(VELMORA_EXPORT_BINARY)};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int err_fd = open(side.c_str(), O_RDWR | O_NOCTTY);
    const int out_fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err_fd < 0 || out_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(127);
    execv(VELMORA_EXPORT_BINARY, argv.data());
    _exit(127);
  }
  // Read as it is written (a full terminal would hold the program), until
  // the program's end closes its side, within the deadline.
  std::string err;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    pollfd ready{terminal, POLLIN, 0};
    if (std::chrono::steady_clock::now() > give_up) break;
    if (poll(&ready, 1, 100) <= 0) {
      // This waitpid reaps the child, so the test has to end here: WaitForChild below could no
      // longer collect it.
      if (waitpid(child, nullptr, WNOHANG) == child) {
        close(terminal);
        FAIL() << "the program ended but its terminal never closed";
      }
      continue;
    }
    char buffer[4096];
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once no one holds the terminal's other side
    err.append(buffer, std::size_t(got));
  }
  close(terminal);
  int status = 0;
  ASSERT_TRUE(testing::WaitForChild(child, status, std::chrono::seconds(10)));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_EQ(testing::ReadText(out_file), "Done.\n");

  // The whole four-byte sequence is sought because a terminal may also put a carriage return
  // before each line feed. The last match splits the bar from the notes, and skipping its 4 bytes
  // keeps its own '[' out of the final check.
  const std::size_t cleared = err.rfind("\r\033[K");
  ASSERT_NE(cleared, std::string::npos) << err;
  const std::string bar = err.substr(0, cleared);
  const std::string notes = err.substr(cleared + 4);
  EXPECT_NE(bar.find("[" + std::string(30, '#') + "] 100 %"), std::string::npos) << bar;
  EXPECT_NE(notes.find(kSkippedNote), std::string::npos) << notes;
  EXPECT_EQ(notes.find('['), std::string::npos) << notes;
}

}  // namespace
}  // namespace velmora
