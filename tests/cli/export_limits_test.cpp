// velmora-export at the edges of the system: a dance.png that is a pipe, and
// a scenario of millions of lines. Each ends with its message and exit code,
// never with the program killed or hanging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_errors.h"
#include "tests/support/bit_mix.h"
#include "tests/support/child_run.h"
#include "tests/support/child_wait.h"
#include "tests/support/png_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;

constexpr auto kDeadline = std::chrono::seconds(60);

class ExportLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 256 x 256 RGBA noise: a dance.png of some 2 MB, far more than a pipe holds.
    std::vector<std::vector<std::uint8_t>> rows(256, std::vector<std::uint8_t>(256 * 4));
    std::uint32_t n = 0;
    for (auto& row : rows) {
      for (std::uint8_t& byte : row) byte = static_cast<std::uint8_t>(testing::BitMix(++n));
    }
    testing::WriteBytes(sheet_, testing::MakePng(256, 256, 8, 6, rows));
    testing::WriteText(scenario_, "a 0 0 0 0 0 0 0 0\r\n");
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0644), 0);
  }

  TempDir dir_;
  TempDir out_;
  const std::string sheet_ = dir_.File("sheet.png");
  const std::string scenario_ = dir_.File("scenario.txt");
  const std::string fifo_ = out_.File("dance.png");
};

TEST_F(ExportLimitsTest, APipeNobodyReadsIsRefusedWithTheSystemsReason) {
  const testing::ProgramEnd end =
      testing::StartedProgram(VELMORA_EXPORT_BINARY, {sheet_, scenario_, out_.path()})
          .Wait(kDeadline);
  ASSERT_FALSE(end.timed_out) << "waited for a reader";
  EXPECT_EQ(end.code, 1) << end.err;
  EXPECT_NE(end.err.find(CreateFailureText(fifo_, ENXIO)), std::string::npos) << end.err;
  EXPECT_EQ(end.out, "");
}

TEST_F(ExportLimitsTest, APipeWhoseReaderQuitsIsAFailedWrite) {
  const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  testing::StartedProgram program(VELMORA_EXPORT_BINARY, {sheet_, scenario_, out_.path()});
  // The reader (closed in the program, so it is the only one) takes the
  // first bytes of the picture and goes away.
  pollfd ready{reader, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 60000), 1) << "no bytes came";
  char first[16];
  EXPECT_GT(read(reader, first, sizeof first), 0);
  close(reader);
  const testing::ProgramEnd end = program.Wait(kDeadline);
  ASSERT_FALSE(end.timed_out);
  ASSERT_TRUE(end.exited) << "ended by signal " << end.signal;
  EXPECT_EQ(end.code, 1);
  EXPECT_NE(end.err.find(kWriteFailureText), std::string::npos) << end.err;
  EXPECT_EQ(end.out, "");
}

// The peak resident size of velmora-export run with `args` (its output
// thrown away), measured in a child of its own so no other child counts.
long PeakKiBOfProgram(const std::vector<std::string>& args) {
  const testing::ChildOutcome outcome = testing::RunInChild([&] {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
      std::vector<char*> argv{const_cast<char*>(VELMORA_EXPORT_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(VELMORA_EXPORT_BINARY, argv.data());
      _exit(127);
    }
    int status = 0;
    if (!testing::WaitForChild(pid, status, std::chrono::minutes(3))) return std::string("hung");
    if (!WIFEXITED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return std::to_string(usage.ru_maxrss);
  });
  return std::stol(outcome.text.empty() || !std::isdigit(outcome.text[0]) ? "-1" : outcome.text);
}

// Checking a scenario of two million lines holds its text and one line's
// reading, not a reading of every line.
TEST(CheckMemory, TwoMillionLinesTakeASmallMultipleOfTheFile) {
  if (testing::kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer swells every peak";
  TempDir dir;
  const std::string scenario = dir.File("scenario.txt");
  {
    std::ofstream file(scenario, std::ios::binary);
    const std::string line = "ab 0 1 2 3 4 5 6 7\n";
    for (int i = 0; i < 2'000'000; ++i) file << line;
  }
  const long file_kib = static_cast<long>(std::filesystem::file_size(scenario) / 1024);
  const long peak_kib = PeakKiBOfProgram(
      {"--check", "--h", "32", "--v", "32", testing::PngSuiteFile("basn6a08.png"), scenario});
  std::printf("[peak] --check of %ld KiB: %ld KiB resident at most\n", file_kib, peak_kib);
  ASSERT_GT(peak_kib, 0) << "the check did not end by itself";
  EXPECT_LT(peak_kib, 3 * file_kib);
}

}  // namespace
}  // namespace velmora
