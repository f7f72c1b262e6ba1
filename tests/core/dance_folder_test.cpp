// The export folder is always one export's set: every file is written aside
// and renamed into place only once all are written, and an atlas left by an
// earlier export is noted (or removed on request).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/core/dance_folder_fixture.h"
#include "tests/support/disk_options.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ListFolder;
using testing::ReadText;
using testing::TempDir;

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

}  // namespace
}  // namespace velmora
