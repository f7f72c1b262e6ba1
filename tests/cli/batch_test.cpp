// velmora-export --batch and --watch as a user runs them: a JSON file of
// jobs, one line per job, up-to-date jobs skipped, and exports again on
// every change of an input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// A timeout is a non-fatal failure, so the end is still returned and the caller's own checks
// report as well.
testing::ProgramEnd RunProgram(const std::vector<std::string>& args) {
  const testing::ProgramEnd end = testing::RunProgramToEnd(VELMORA_EXPORT_BINARY, args);
  EXPECT_FALSE(end.timed_out) << "velmora-export did not end in time";
  return end;
}

// The lines of `text`, sorted: jobs end in any order.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Searches on from one past the start of each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Gives each test a fresh folder with one sheet and two scenarios. The jobs name their files
// relative to it, and jobs.json lies in the same folder, where the tests then look for the
// outputs.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 4 x 2 cells of 2 x 2 grey pixels.
    std::vector<std::vector<std::uint8_t>> rows(4, std::vector<std::uint8_t>(8 * 4, 90));
    // Each row is 8 pixels of 4 bytes, every byte 90, the alpha included.
    testing::WriteBytes(dir_.File("sheet.png"), testing::MakePng(8, 4, 8, 6, rows));
    WriteText(dir_.File("walk.txt"), "walk 0 1 2 3 4 5 6 7\r\n");
    WriteText(dir_.File("run.txt"), "run 7 6 5 4 3 2 1 0\r\n");
  }
  // Overwrites the same jobs.json each time, so a test changes its jobs by calling this again
  // before the next run.
  std::string Batch(const std::string& text) {
    WriteText(batch_, text);
    return batch_;
  }

  TempDir dir_;
  // Has to stay below dir_: members are initialized in the order declared, and this one uses dir_.
  const std::string batch_ = dir_.File("jobs.json");
};

// The counts come as numbers and as text on purpose, as both forms are accepted. Only the first
// job has "atlas" and "fps", so an edit of "fps" touches out/walk and leaves out/run as it was.
constexpr char kTwoJobs[] = R"({"jobs": [
  {"sheet": "sheet.png", "scenario": "walk.txt", "folder": "out/walk", "h": 4, "v": "$2",
   "atlas": "aseprite", "fps": 12},
  {"sheet": "sheet.png", "scenario": "run.txt", "folder": "out/run", "h": "4", "v": 2}
]})";

TEST_F(BatchTest, UpToDateJobsAreSkippedUntilAnInputChangesOrForce) {
  Batch(kTwoJobs);
  testing::ProgramEnd run = RunProgram({"--batch", batch_, "-j", "2"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(SortedLines(run.out), (std::vector<std::string>{"out/run: done", "out/walk: done"}));
  EXPECT_EQ(ReadText(dir_.File("out/walk/dance.txt")), "walk\r\n");
  EXPECT_EQ(ReadText(dir_.File("out/run/dance.txt")), "run\r\n");
  // At 12 frames a second a frame lasts 1000 / 12 = 83.3 ms, written as 83.
  EXPECT_NE(ReadText(dir_.File("out/walk/dance.json")).find("\"duration\":83"), std::string::npos);

  run = RunProgram({"--batch", batch_});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(SortedLines(run.out),
            (std::vector<std::string>{"out/run: up to date", "out/walk: up to date"}));

  // A changed scenario, a removed output, changed options: exported again.
  WriteText(dir_.File("walk.txt"), "stroll 0 1 2 3 4 5 6 7\r\n");
  // No input of this job changes; the missing output alone has to make it run again.
  std::filesystem::remove(dir_.File("out/run/dance.png"));
  run = RunProgram({"--batch", batch_, "-j1"});
  EXPECT_EQ(SortedLines(run.out), (std::vector<std::string>{"out/run: done", "out/walk: done"}));
  EXPECT_EQ(ReadText(dir_.File("out/walk/dance.txt")), "stroll\r\n");
  std::string changed = kTwoJobs;
  // The text replaced is 9 characters long: 5 for the quoted name, 2 for the colon and space, 2
  // for the number.
  changed.replace(changed.find("\"fps\": 12"), 9, "\"fps\": 24");
  Batch(changed);
  run = RunProgram({"--batch", batch_});
  // jobs.json was rewritten as a whole, yet out/run stays up to date: what counts is a job's own
  // options, not the age of the batch file.
  EXPECT_EQ(SortedLines(run.out),
            (std::vector<std::string>{"out/run: up to date", "out/walk: done"}));

  // The grid's margin and gap are options too.
  changed.replace(changed.find("\"fps\": 24"), 9,
                  "\"fps\": 24, \"offset\": \"4,0\", \"gap\": \"0,0\"");
  Batch(changed);
  run = RunProgram({"--batch", batch_});
  EXPECT_EQ(SortedLines(run.out),
            (std::vector<std::string>{"out/run: up to date", "out/walk: done"}));

  // Nothing has changed since the last run, so without --force both jobs would be up to date.
  run = RunProgram({"--batch", batch_, "--force"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(SortedLines(run.out), (std::vector<std::string>{"out/run: done", "out/walk: done"}));
}

TEST_F(BatchTest, ExitsWithTheWorstExitCodeOfItsJobs) {
  WriteText(dir_.File("bad.txt"), "oops 0 1 2 x 4 5 6 7\r\n");
  Batch(R"({"jobs": [
    {"sheet": "sheet.png", "scenario": "walk.txt", "folder": "a", "h": 4, "v": 2},
    {"sheet": "sheet.png", "scenario": "bad.txt", "folder": "b", "h": 4, "v": 2},
    {"sheet": "sheet.png", "scenario": "walk.txt", "folder": "c", "h": 0, "v": 2},
    {"sheet": "missing.png", "scenario": "walk.txt", "folder": "d", "h": 4, "v": 2}
  ]})");
  const testing::ProgramEnd run = RunProgram({"--batch", batch_});
  EXPECT_EQ(run.code, 4);
  // Each line begins with its job's folder, a to d, so sorting puts the lines in the order of the
  // jobs above. The failures do not keep job a from being done.
  const std::vector<std::string> lines = SortedLines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0], "a: done");
  EXPECT_EQ(lines[1].rfind("b: Script syntax error. line 1", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("c: wrong parameter.", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("d: ", 0), 0u);
  EXPECT_NE(lines[3].find("missing.png"), std::string::npos) << lines[3];
}

// The whole file is checked before any job starts. Where job 1 is good and only job 2 is wrong,
// folder a still must not appear.
TEST_F(BatchTest, AMalformedFileNamesTheJobAndField) {
  // The fields that the cases share, without braces, so that each case can add, leave out or spoil
  // the rest.
  const std::string good = R"("sheet": "sheet.png", "scenario": "walk.txt", "folder": "a")";
  const struct {
    std::string text;
    std::string says;
  } cases[] = {
      {"{\"jobs\": [", "not JSON"},
      {"[]", "needs {\"jobs\": [...]}"},
      {R"({"jobs": [1]})", "job 1: is not an object"},
      {R"({"jobs": [{"scenario": "walk.txt", "folder": "a", "h": 4, "v": 2}]})",
       "job 1: \"sheet\" is missing"},
      {"{\"jobs\": [{" + good + ", \"h\": 4, \"v\": 2}, {" + good + ", \"h\": [4], \"v\": 2}]}",
       "job 2: \"h\" must be a whole number or count text"},
      {"{\"jobs\": [{" + good + ", \"h\": 4}]}", "job 1: \"v\" is missing"},
      {"{\"jobs\": [{" + good + ", \"h\": 4, \"v\": 2, \"fps\": 0}]}",
       "job 1: \"fps\" must be a whole number from 1 to 60"},
      {"{\"jobs\": [{" + good + ", \"h\": 4, \"v\": 2, \"atlas\": \"xml\"}]}",
       "job 1: \"atlas\" must be"},
      {"{\"jobs\": [{" + good + ", \"h\": 4, \"v\": 2, \"gap\": \"2\"}]}",
       "job 1: \"gap\" must be text X,Y"},
      {"{\"jobs\": [{" + good + ", \"h\": 4, \"v\": 2, \"exact_colours\": 1}]}",
       "job 1: \"exact_colours\" must be true or false"},
      {"{\"jobs\": [{" + good + ", \"h\": 4, \"v\": 2, \"hh\": 4}]}",
       "job 1: \"hh\" is not a job field"},
      {"{\"jobs\": [{" + good + ", \"h\": 4, \"v\": 2}, {" + good + ", \"h\": 2, \"v\": 2}]}",
       "job 1 and job 2 write into the same folder a"},
  };
  for (const auto& c : cases) {
    Batch(c.text);
    const testing::ProgramEnd run = RunProgram({"--batch", batch_});
    EXPECT_EQ(run.code, 2) << c.text;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(batch_ + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("a")));
  }
  // A batch file that cannot be opened ends with 1, where a malformed one ends with 2.
  const testing::ProgramEnd missing = RunProgram({"--batch", dir_.File("none.json")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(RunProgram({"--batch", batch_, dir_.File("sheet.png")}).code, 2);
}

// velmora-export --watch running in the background, its output captured in
// files that the test reads as it goes; killed at the end of the test.
class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::string>& args) {
    // argv is built before the fork, so the child only has to open, redirect and exec. The
    // pointers lead into args, which outlives the exec; execv takes char* but does not write to
    // the strings.
    std::vector<char*> argv{const_cast<char*>(VELMORA_EXPORT_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string out = capture_.File("out"), err = capture_.File("err");
    pid_ = fork();
    if (pid_ == 0) {
      const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // _exit, not exit: the child is a copy of the test process and must not run its exit
      // handlers or flush its buffered output a second time.
      if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(127);
      execv(VELMORA_EXPORT_BINARY, argv.data());
      _exit(127);
    }
  }
  ~RunningProgram() {
    // pid_ is -1 after a failed fork, and kill(-1, ...) would signal every process the user may
    // signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Reaps the child, and makes sure it has ended before capture_ is destroyed, which happens
      // after this body.
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would signal and wait for the same process twice.
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  std::string OutSoFar() const { return Read("out"); }
  std::string ErrSoFar() const { return Read("err"); }

 private:
  // Opens the file anew each time and returns everything written so far, so counts only grow.
  // Before the child has created the file the text is empty, which the polling takes as "not yet".
  std::string Read(const char* name) const {
    std::ifstream file(capture_.File(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  TempDir capture_;
  pid_t pid_ = -1;
};

// Waits until `done` holds, polling; false at the deadline.
template <typename Done>
bool WaitUntil(Done done, std::chrono::seconds deadline = std::chrono::seconds(30)) {
  // A steady clock, so that setting the system time neither shortens nor stretches the wait.
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, for a condition that came true during the final sleep.
  return done();
}

TEST_F(BatchTest, WatchExportsOnceForEachChangeAndWaitsOutAHalfWrittenFile) {
  TempDir out;
  const std::string scenario = dir_.File("walk.txt");
  RunningProgram watching(
      {"--watch", "--h", "4", "--v", "2", dir_.File("sheet.png"), scenario, out.path()});
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.OutSoFar(), "Done.") == 1; }))
      << watching.ErrSoFar();
  // "watching" on the error output marks the end of a round. The test waits for it before each
  // change, as a write made earlier could fall into the round still running.
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.ErrSoFar(), "watching") == 1; }));

  // Written in two parts 100 ms apart: one export, of the whole file.
  {
    std::ofstream file(scenario, std::ios::binary | std::ios::trunc);
    // The flush puts the first part on disk, cut in the middle of "second", so a hasty export
    // would see a broken line.
    file << "first 0 1 2 3 4 5 6 7\r\nsec" << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    file << "ond 7 6 5 4 3 2 1 0\r\n";
  }
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.OutSoFar(), "Done.") == 2; }))
      << watching.ErrSoFar();
  EXPECT_EQ(ReadText(out.File("dance.txt")), "first\r\nsecond\r\n");
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.ErrSoFar(), "watching") == 2; }));
  // The count is already 2, so only a pause can show a surplus export that comes late.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(Count(watching.OutSoFar(), "Done."), 2u) << "one change, one export";

  // A failed export says why and waits for the next change.
  WriteText(scenario, "broken 0 1 2 3 4 5 6 x\r\n");
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.ErrSoFar(), "Script syntax error.") == 1; }));
  // The failed round adds no "Done." but does go back to watching, which makes this the third
  // time.
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.ErrSoFar(), "watching") == 3; }));
  WriteText(scenario, "mended 0 1 2 3 4 5 6 7\r\n");
  // Three in all: the export at the start, the file written in two parts, and the mended one.
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.OutSoFar(), "Done.") == 3; }));
  EXPECT_EQ(ReadText(out.File("dance.txt")), "mended\r\n");
}

TEST_F(BatchTest, WatchWithABatchExportsTheJobWhoseInputChanged) {
  Batch(kTwoJobs);
  RunningProgram watching({"--watch", "--batch", batch_});
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.OutSoFar(), ": done") == 2; }))
      << watching.ErrSoFar();
  ASSERT_TRUE(WaitUntil([&] { return Count(watching.ErrSoFar(), "watching") == 1; }));
  // Only the second job reads run.txt.
  WriteText(dir_.File("run.txt"), "sprint 7 6 5 4 3 2 1 0\r\n");
  // The second run: the changed job exported, the other one up to date.
  ASSERT_TRUE(WaitUntil([&] {
    // One snapshot for both counts. They run from the start of the program, so "out/run: done" has
    // to appear twice, once for each round.
    const std::string out = watching.OutSoFar();
    return Count(out, "out/run: done") == 2 && Count(out, "out/walk: up to date") == 1;
  })) << watching.OutSoFar();
  // Still the one from the first round.
  EXPECT_EQ(Count(watching.OutSoFar(), "out/walk: done"), 1u);
  EXPECT_EQ(ReadText(dir_.File("out/run/dance.txt")), "sprint\r\n");
}

}  // namespace
}  // namespace velmora
