// velmora-export ended by SIGINT, SIGTERM or SIGHUP while it writes dance.png:
// it ends by that signal, leaves no temporary file, and the folder keeps its
// earlier dance.png.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_builder.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ListFolder;
using testing::ReadText;
using testing::TempDir;
using Names = std::vector<std::string>;

// A 512 x 512 RGBA sheet of noise and eight lines of it: a dance sheet of
// 4096 x 4096 pixels that does not deflate, seconds of writing.
class InterruptedExport : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    sheet_dir_ = new TempDir;
    std::mt19937 random(5);
    std::vector<std::vector<std::uint8_t>> rows(512);
    for (auto& row : rows) {
      for (int i = 0; i < 512 * 4; ++i) row.push_back(static_cast<std::uint8_t>(random()));
    }
    testing::WriteBytes(sheet_dir_->File("noise.png"), testing::MakePng(512, 512, 8, 6, rows));
    std::string scenario;
    for (int i = 0; i < 8; ++i) scenario += "n 0 0 0 0 0 0 0 0\r\n";
    testing::WriteText(sheet_dir_->File("scenario.txt"), scenario);
  }
  static void TearDownTestSuite() { delete sheet_dir_; }

  static TempDir* sheet_dir_;
};
TempDir* InterruptedExport::sheet_dir_ = nullptr;

bool WritingDancePng(const std::string& folder) {
  for (const std::string& name : ListFolder(folder)) {
    if (name.starts_with(".dance.png.")) return true;
  }
  return false;
}

TEST_P(InterruptedExport, LeavesNoTemporaryFile) {
  const int signal = GetParam();
  TempDir out;
  testing::WriteText(out.File("dance.txt"), "earlier\r\n");
  testing::WriteText(out.File("dance.png"), "earlier picture");
  testing::StartedProgram run(
      VELMORA_EXPORT_BINARY,
      {sheet_dir_->File("noise.png"), sheet_dir_->File("scenario.txt"), out.path()});

  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!WritingDancePng(out.path()) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(WritingDancePng(out.path())) << "dance.png was never being written";
  ASSERT_EQ(kill(run.Pid(), signal), 0);
  const testing::ProgramEnd end = run.Wait();

  EXPECT_FALSE(end.timed_out);
  EXPECT_FALSE(end.exited) << "exit code " << end.code << ": " << end.err;
  EXPECT_EQ(end.signal, signal);
  EXPECT_EQ(ListFolder(out.path()), (Names{"dance.png", "dance.txt"}));
  EXPECT_EQ(ReadText(out.File("dance.png")), "earlier picture");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedExport, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace velmora
