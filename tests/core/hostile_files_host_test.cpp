// Every file the program writes (dance.txt, dance.png, scenario files) meets
// a real full disk, a disk without a free inode, and a folder that is gone by
// the time it is written: the user gets the write-failure text or the
// create-failure text with the full path, an earlier good file keeps every
// byte, and no temporary file is left beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/file_errors.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "core/scenario_file.h"
#include "imaging/tpng_object.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiny_tmpfs.h"

namespace velmora {
namespace {

using testing::ListFolder;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;
using Names = std::vector<std::string>;

const std::string kEarlierNames = "earlier\r\n";
const std::vector<std::uint8_t> kEarlierPng = {0x89, 'P', 'N', 'G', 1, 2, 3};
const std::string kEarlierScenario = "walk 0 1 2 3 4 5 6 7\r\n";

template <typename Call>
std::string FailureTextOf(Call call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.Text();
  }
  return "(no failure)";
}

// A 256 x 256 RGBA sheet of noise: a cell of it does not deflate, so one
// row band (256 kB at the least) fills a small disk.
void LoadNoiseSheet(BasePatternSheet& sheet, const TempDir& dir) {
  std::mt19937 random(11);
  std::vector<std::vector<std::uint8_t>> rows(256);
  for (auto& row : rows) {
    for (int i = 0; i < 256 * 4; ++i) row.push_back(static_cast<std::uint8_t>(random()));
  }
  testing::WriteBytes(dir.File("noise.png"), testing::MakePng(256, 256, 8, 6, rows));
  sheet.LoadSheet(dir.File("noise.png"));
}

class HostileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadNoiseSheet(sheet_, sheet_dir_); }

  // Runs `check` where a small tmpfs with mount `options` holds the earlier
  // files in the disk folder; skips, saying why, where none can be mounted.
  void OnTinyDisk(const std::string& options, const std::function<void()>& check) {
    std::filesystem::create_directory(disk_);
    const std::string skipped = testing::RunOnTinyDisk(disk_, options, [&] {
      testing::WriteText(File("dance.txt"), kEarlierNames);
      testing::WriteBytes(File("dance.png"), kEarlierPng);
      testing::WriteText(File("scenario.txt"), kEarlierScenario);
      check();
    });
    if (!skipped.empty()) GTEST_SKIP() << skipped;
  }
  std::string File(const std::string& name) const { return disk_ + "/" + name; }

  std::string ExportText(const Names& lines) {
    return FailureTextOf([&] {
      ExportDance({disk_, "1", "1", lines}, sheet_,
                  [this](const std::string& text) { messages_.push_back(text); });
    });
  }

  void ExpectEarlierFiles(const std::string& names) const {
    EXPECT_EQ(ListFolder(disk_), (Names{"dance.png", "dance.txt", "scenario.txt"}));
    EXPECT_EQ(ReadText(File("dance.txt")), names);
    EXPECT_EQ(ReadBytes(File("dance.png")), kEarlierPng);
    EXPECT_EQ(ReadText(File("scenario.txt")), kEarlierScenario);
  }

  TempDir sheet_dir_;
  TempDir root_;
  const std::string disk_ = root_.File("disk");
  BasePatternSheet sheet_;
  std::vector<std::string> messages_;
};

// 64 KiB of disk: the short name list fits, the dance sheet of noise (2048 x
// 512 pixels) does not.
TEST_F(HostileFilesTest, FullDiskWhileWritingDancePngKeepsTheEarlierPair) {
  OnTinyDisk("size=64k", [&] {
    const Names lines(2, "new 0 0 0 0 0 0 0 0");
    EXPECT_EQ(ExportText(lines), kWriteFailureText);
    EXPECT_TRUE(messages_.empty());
    // The new name list, written first, is not put in place without its picture.
    ExpectEarlierFiles(kEarlierNames);
  });
}

// Names of 4000 bytes on 40 lines: the name list itself does not fit.
TEST_F(HostileFilesTest, FullDiskWhileWritingDanceTxtKeepsBothEarlierFiles) {
  OnTinyDisk("size=64k", [&] {
    const Names lines(40, std::string(4000, 'n') + " 0 0 0 0 0 0 0 0");
    EXPECT_EQ(ExportText(lines), kWriteFailureText);
    EXPECT_TRUE(messages_.empty());
    ExpectEarlierFiles(kEarlierNames);
  });
}

TEST_F(HostileFilesTest, FullDiskWhileSavingAScenarioKeepsTheEarlierOne) {
  OnTinyDisk("size=64k", [&] {
    std::string text;
    while (text.size() < 200'000) text += "jump 8 9 10 11 12 13 14 15\r\n";
    EXPECT_EQ(FailureTextOf([&] { SaveScenarioFile(File("scenario.txt"), text); }),
              kWriteFailureText);
    ExpectEarlierFiles(kEarlierNames);
  });
}

// Every inode of the disk taken (by the folder, its three files and fillers):
// not even the temporary file can be made, and the user is told which file.
TEST_F(HostileFilesTest, NoFreeInodeFailsToCreateWithTheFullPath) {
  OnTinyDisk("size=64k,nr_inodes=4", [&] {
    // Kernels differ in what the root folder takes: fill whatever is left.
    std::vector<std::string> fillers;
    while (fillers.size() < 64 && std::ofstream(File("filler" + std::to_string(fillers.size())))) {
      fillers.push_back(File("filler" + std::to_string(fillers.size())));
    }
    ASSERT_LT(fillers.size(), 64u) << "the tmpfs does not run out of inodes";
    EXPECT_EQ(ExportText({"new 0 0 0 0 0 0 0 0"}), CreateFailureText(File("dance.txt"), ENOSPC));
    EXPECT_EQ(FailureTextOf([&] { SaveScenarioFile(File("scenario.txt"), "run 0 0 0 0 0 0 0 0"); }),
              CreateFailureText(File("scenario.txt"), ENOSPC));
    TPNGObject picture;
    picture.MakeBlank(6, 8, 4, 4);
    EXPECT_EQ(FailureTextOf([&] { picture.SavePngFile(File("dance.png")); }),
              CreateFailureText(File("dance.png"), ENOSPC));
    EXPECT_TRUE(messages_.empty());
    for (const std::string& filler : fillers) std::filesystem::remove(filler);
    ExpectEarlierFiles(kEarlierNames);
  });
}

// The folder chosen for an export (or a save) is removed before the program
// writes: each file fails to be created, naming its full path, and the
// folder is not made again.
TEST_F(HostileFilesTest, FolderThatDisappearsFailsToCreateWithTheFullPath) {
  const std::string gone = root_.File("gone");
  std::filesystem::create_directory(gone);
  std::filesystem::remove(gone);
  const std::string txt = gone + "/dance.txt";
  EXPECT_EQ(FailureTextOf([&] {
              ExportDance({gone, "1", "1", {"new 0 0 0 0 0 0 0 0"}}, sheet_,
                          [this](const std::string& text) { messages_.push_back(text); });
            }),
            CreateFailureText(txt, ENOENT));
  EXPECT_NE(CreateFailureText(txt, ENOENT).find(AbsolutePath(txt)), std::string::npos);
  EXPECT_TRUE(messages_.empty());

  TPNGObject picture;
  picture.MakeBlank(6, 8, 4, 4);
  EXPECT_EQ(FailureTextOf([&] { picture.SavePngFile(gone + "/dance.png"); }),
            CreateFailureText(gone + "/dance.png", ENOENT));
  EXPECT_EQ(FailureTextOf([&] { SaveScenarioFile(gone + "/scenario.txt", kEarlierScenario); }),
            CreateFailureText(gone + "/scenario.txt", ENOENT));
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(ListFolder(root_.path()).empty());
}

}  // namespace
}  // namespace velmora
