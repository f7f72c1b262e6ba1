// The export folder is always one export's set: every file is written aside
// and renamed into place only once all are written, an atlas left by an
// earlier export is noted (or removed on request), and two exports into one
// folder at once run one after the other.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/support/disk_options.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ListFolder;
using testing::ReadText;
using testing::TempDir;

class DanceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 4 x 2 cells of 3 x 2 pixels, every pixel opaque grey.
    std::vector<std::vector<std::uint8_t>> rows(4, std::vector<std::uint8_t>(12 * 4, 128));
    sheet_path_ = sheet_dir_.File("sheet.png");
    testing::WriteBytes(sheet_path_, testing::MakePng(12, 4, 8, 6, rows));
    sheet_.LoadSheet(sheet_path_);
  }

  ExportInputs Inputs(const std::vector<std::string>& lines, AtlasFormat atlas) const {
    ExportInputs inputs{folder_.path(), "4", "2", lines, atlas};
    return inputs;
  }

  ExportOutcome Export(const ExportInputs& inputs) {
    return ExportDance(inputs, sheet_, [](const std::string&) {});
  }

  // Every entry of the folder with its bytes.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListFolder(folder_.path())) {
      files[name] = ReadText(folder_.File(name));
    }
    return files;
  }

  TempDir sheet_dir_;
  TempDir folder_;
  std::string sheet_path_;
  BasePatternSheet sheet_;
};

TEST_F(DanceFolderTest, AFailureAtAnyFileLeavesTheFolderAsItWas) {
  ASSERT_EQ(Export(Inputs({"old 0 1 2 3 4 5 6 7"}, AtlasFormat::kJson)).kind,
            ExportOutcome::Kind::kDone);
  const std::map<std::string, std::string> earlier = Folder();
  ASSERT_EQ(earlier.size(), 3u);

  // The new set's sizes, written into a folder of its own.
  const ExportInputs next =
      Inputs({"new 7 6 5 4 3 2 1 0", "more 1 1 1 1 1 1 1 1"}, AtlasFormat::kJson);
  std::uintmax_t txt = 0, png = 0;
  {
    TempDir aside;
    ExportInputs there = next;
    there.folder = aside.path();
    ASSERT_EQ(Export(there).kind, ExportOutcome::Kind::kDone);
    txt = std::filesystem::file_size(aside.File("dance.txt"));
    png = std::filesystem::file_size(aside.File("dance.png"));
  }
  const struct {
    const char* where;
    std::size_t budget;
  } full_disks[] = {{"dance.txt", 3}, {"dance.png", txt + 40}, {"dance.json", txt + png + 40}};
  for (const auto& disk : full_disks) {
    std::size_t room = disk.budget;
    ExportInputs on_full_disk = next;
    on_full_disk.writing = testing::DiskWithRoom(room);
    EXPECT_THROW(Export(on_full_disk), Failure) << disk.where;
    EXPECT_EQ(Folder(), earlier) << "a full disk in " << disk.where;
  }
  {
    ExportInputs failing_flush = next;
    failing_flush.writing = testing::DiskWhoseFlushFails();
    EXPECT_THROW(Export(failing_flush), Failure);
    EXPECT_EQ(Folder(), earlier) << "a failing flush";
  }
  // A folder in the atlas's place: the pair is not replaced either.
  std::filesystem::remove(folder_.File("dance.json"));
  std::filesystem::create_directory(folder_.File("dance.json"));
  std::map<std::string, std::string> with_folder = earlier;
  with_folder.erase("dance.json");
  try {
    Export(next);
    ADD_FAILURE() << "a folder was replaced by the atlas";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Text(), CreateFailureText(folder_.File("dance.json"), EISDIR));
  }
  EXPECT_EQ(ListFolder(folder_.path()),
            (std::vector<std::string>{"dance.json", "dance.png", "dance.txt"}));
  EXPECT_EQ(ReadText(folder_.File("dance.txt")), earlier.at("dance.txt"));
  EXPECT_EQ(ReadText(folder_.File("dance.png")), earlier.at("dance.png"));

  std::filesystem::remove(folder_.File("dance.json"));
  ASSERT_EQ(Export(next).kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(ReadText(folder_.File("dance.txt")), "new\r\nmore\r\n");
}

TEST_F(DanceFolderTest, AnAtlasOfAnEarlierExportIsNotedOrRemoved) {
  const std::string kJsonNote =
      "an older dance.json in the folder was not renewed and no longer matches dance.png";
  const std::string kTresNote =
      "an older dance.tres in the folder was not renewed and no longer matches dance.png";
  using Notes = std::vector<std::string>;
  const std::vector<std::string> lines = {"a 0 1 2 3 4 5 6 7"};
  ASSERT_EQ(Export(Inputs(lines, AtlasFormat::kJson)).done_details, Notes{});
  ASSERT_EQ(Export(Inputs(lines, AtlasFormat::kAseprite)).done_details, Notes{});
  const std::string json = ReadText(folder_.File("dance.json"));

  ExportOutcome done = Export(Inputs(lines, AtlasFormat::kNone));
  EXPECT_EQ(done.kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(done.done_details, Notes{kJsonNote});
  EXPECT_EQ(ReadText(folder_.File("dance.json")), json);

  ASSERT_EQ(Export(Inputs(lines, AtlasFormat::kGodot)).done_details, Notes{kJsonNote});
  EXPECT_EQ(Export(Inputs(lines, AtlasFormat::kJson)).done_details, Notes{kTresNote});
  EXPECT_EQ(Export(Inputs(lines, AtlasFormat::kNone)).done_details, (Notes{kJsonNote, kTresNote}));

  ExportInputs none = Inputs(lines, AtlasFormat::kNone);
  none.remove_other_atlases = true;
  done = Export(none);
  EXPECT_EQ(done.kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(done.done_details, Notes{});
  EXPECT_EQ(ListFolder(folder_.path()), (std::vector<std::string>{"dance.png", "dance.txt"}));
}

// Two exports of different sets into one folder at the same moment, again
// and again: each time the folder ends as one set, its names, picture and
// atlas agreeing.
TEST_F(DanceFolderTest, TwoExportsIntoOneFolderAtOnceDoNotMix) {
  if (std::thread::hardware_concurrency() < 2) {
    GTEST_SKIP() << "one processor: two exports cannot overlap";
  }
  BasePatternSheet second_sheet;
  second_sheet.LoadSheet(sheet_path_);
  const ExportInputs one = Inputs({"one 0 1 2 3 4 5 6 7"}, AtlasFormat::kJson);
  const ExportInputs three =
      Inputs({"a 0 1 2 3 4 5 6 7", "b 1 1 1 1 1 1 1 1", "c 2 2 2 2 2 2 2 2"}, AtlasFormat::kJson);
  for (int round = 0; round < 30; ++round) {
    std::thread other([&] {
      for (int i = 0; i < 3; ++i) ExportDance(three, second_sheet, [](const std::string&) {});
    });
    for (int i = 0; i < 3; ++i) Export(one);
    other.join();
    const std::string names = ReadText(folder_.File("dance.txt"));
    const std::size_t lines = names == "one\r\n" ? 1 : 3;
    if (lines == 3) {
      ASSERT_EQ(names, "a\r\nb\r\nc\r\n");
    }
    EXPECT_EQ(testing::OracleDecode(folder_.File("dance.png")).height, lines * 2)
        << "round " << round;
    const auto atlas = nlohmann::json::parse(ReadText(folder_.File("dance.json")));
    EXPECT_EQ(atlas["animations"].size(), lines) << "round " << round;
  }
}

}  // namespace
}  // namespace velmora
