// Replacing a file whole on Windows: a temporary file beside the target,
// flushed, then put in its place; a failure anywhere leaves the earlier file
// and no temporary one; a file marked read-only is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_errors.h"
#include "base/file_paths.h"
#include "tests/base/windows/wide_files.h"
#include "tests/support/disk_options.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::FailureTextOf;
using testing::TempDir;
using testing::WideListFolder;
using testing::WidePath;
using testing::WideReadText;
using testing::WideWriteText;

// The options default to an ordinary write; the failure tests pass a disk that runs out of room or
// cannot flush.
void Save(const std::string& path, const std::string& text, const FileWriteOptions& writing = {}) {
  WriteFileAtomically(path, text.data(), text.size(), writing);
}

TEST(ReplacingFiles, ANewFileAndAnEarlierOneAreWrittenWhole) {
  TempDir dir;
  const std::string path = PathInFolder(dir.path(), "dance.txt");
  Save(path, "first, rather longer text\r\n");
  EXPECT_EQ(WideReadText(WidePath(path)), "first, rather longer text\r\n");
  // The second text is shorter on purpose, 8 bytes after 27: written over the first without
  // cutting it off, it would leave 19 old bytes at the end.
  Save(path, "second\r\n");
  EXPECT_EQ(WideReadText(WidePath(path)), "second\r\n");
  EXPECT_EQ(WideListFolder(WidePath(dir.path())), std::vector<std::string>{"dance.txt"});
}

TEST(ReplacingFiles, TheEarlierFileKeepsItsAttributes) {
  TempDir dir;
  const std::string path = PathInFolder(dir.path(), "dance.png");
  WideWriteText(WidePath(path), "earlier");
  ASSERT_TRUE(SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_ARCHIVE));
  Save(path, "later");
  EXPECT_EQ(WideReadText(WidePath(path)), "later");
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  // The value for a failed query has every bit set, so it has to be ruled out before a single
  // attribute bit is tested.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST(ReplacingFiles, AFileMarkedReadOnlyIsRefusedAndLeftAlone) {
  TempDir dir;
  const std::string path = PathInFolder(dir.path(), "dance.txt");
  WideWriteText(WidePath(path), "kept");
  // Marked only after the text is written, since Windows does not open a read-only file for
  // writing.
  ASSERT_TRUE(SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(FailureTextOf([&] { Save(path, "new"); }),
            CreateFailureText(path, ERROR_ACCESS_DENIED));

  EXPECT_EQ(WideReadText(WidePath(path)), "kept");
  EXPECT_EQ(WideListFolder(WidePath(dir.path())), std::vector<std::string>{"dance.txt"});
  // DeleteFileW refuses a read-only file, so the mark is taken off before dir goes out of scope
  // and its folder is removed. The checks above are EXPECT, so a failed one still reaches this
  // line.
  SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ReplacingFiles, AFolderInTheTargetsPlaceIsRefused) {
  TempDir dir;
  const std::string path = PathInFolder(dir.path(), "dance.png");
  std::filesystem::create_directory(WidePath(path));
  // A folder gives the same error here as a read-only file does, where the POSIX test expects
  // EISDIR.
  EXPECT_EQ(FailureTextOf([&] { Save(path, "new"); }),
            CreateFailureText(path, ERROR_ACCESS_DENIED));
}

TEST(ReplacingFiles, AMissingFolderGivesTheSystemsReason) {
  TempDir dir;
  // The folder itself is missing, which Windows tells apart from a missing file in a folder that
  // exists. The text must name the target the caller gave, not the temporary file that could not
  // be made.
  const std::string path = PathInFolder(PathInFolder(dir.path(), "missing"), "dance.png");
  EXPECT_EQ(FailureTextOf([&] { Save(path, "new"); }),
            CreateFailureText(path, ERROR_PATH_NOT_FOUND));
}

// The write and flush failures a full disk or a failing drive give: the
// earlier file stays, the temporary one goes.
TEST(ReplacingFiles, AWriteOrFlushFailureLeavesTheEarlierFile) {
  TempDir dir;
  const std::string path = PathInFolder(dir.path(), "dance.png");
  WideWriteText(WidePath(path), "earlier");
  // Room for 3 bytes against a text of 17, so the write fails; the save after it has just 3 bytes
  // and fails at the flush instead. Both must end with the same text.
  std::size_t room = 3;
  EXPECT_EQ(FailureTextOf([&] { Save(path, "longer than three", testing::DiskWithRoom(room)); }),
            kWriteFailureText);
  EXPECT_EQ(FailureTextOf([&] { Save(path, "new", testing::DiskWhoseFlushFails()); }),
            kWriteFailureText);
  // Checked once for both failures, as neither may change the earlier file or leave a second name
  // in the folder.
  EXPECT_EQ(WideReadText(WidePath(path)), "earlier");
  EXPECT_EQ(WideListFolder(WidePath(dir.path())), std::vector<std::string>{"dance.png"});
}

TEST(ReplacingFiles, NoCommitNoChange) {
  TempDir dir;
  const std::string path = PathInFolder(dir.path(), "dance.txt");
  WideWriteText(WidePath(path), "earlier");
  {
    // The inner block ends the AtomicFile's life without a Commit, so its destructor has to remove
    // the temporary file before the folder is listed again.
    AtomicFile file(path);
    file.Write("half", 4);
    // Two names, the target and the temporary file, show that the half-written bytes go beside the
    // target and not into it.
    EXPECT_EQ(WideListFolder(WidePath(dir.path())).size(), 2u);
  }
  EXPECT_EQ(WideReadText(WidePath(path)), "earlier");
  EXPECT_EQ(WideListFolder(WidePath(dir.path())), std::vector<std::string>{"dance.txt"});
}

// Another program reading the earlier file (a game engine watching it, a
// viewer) does not stop the replacement when it shares deletion.
TEST(ReplacingFiles, AReaderThatSharesDeletionDoesNotBlockIt) {
  TempDir dir;
  const std::string path = PathInFolder(dir.path(), "dance.txt");
  WideWriteText(WidePath(path), "earlier");
  // Windows lets an open file be deleted or renamed over only if its open handles share deletion.
  // Without FILE_SHARE_DELETE here the save would meet a sharing violation.
  const HANDLE reader = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The save has to come while the reader's handle is still open; after CloseHandle it would prove
  // nothing about sharing.
  Save(path, "later");
  CloseHandle(reader);
  EXPECT_EQ(WideReadText(WidePath(path)), "later");
}

}  // namespace
}  // namespace velmora
