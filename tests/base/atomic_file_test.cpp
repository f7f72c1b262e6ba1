#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/failure.h"
#include "base/file_errors.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::FailureTextOf;
using testing::ListFolder;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

void Save(const std::string& path, const std::string& text) {
  WriteFileAtomically(path, text.data(), text.size());
}

TEST(AtomicFile, ReplacesTheFileWholeAndKeepsItsPermissions) {
  TempDir dir;
  const auto path = dir.File("out.txt");
  WriteText(path, "a much longer earlier content");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  Save(path, "new");

  EXPECT_EQ(ReadText(path), "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, WritesThroughASymbolicLink) {
  TempDir dir;
  const auto real = dir.File("real.txt");
  const auto link = dir.File("link.txt");
  WriteText(real, "old");
  std::filesystem::create_symlink(real, link);

  Save(link, "new");

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(real), "new");
}

TEST(AtomicFile, AFailingWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto path = dir.File("out.txt");
  WriteText(path, "earlier good content");
  {
    AtomicFile::WriteLimitForTesting full_disk(4);
    EXPECT_EQ(FailureTextOf([&] { Save(path, "0123456789"); }), kWriteFailureText);
  }
  EXPECT_EQ(ReadText(path), "earlier good content");
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, CreateFailuresNameTheTarget) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("taken"));
  const struct {
    std::string path;
    int err;
  } cases[] = {
      {dir.File("taken"), EISDIR},
      {dir.File("missing/out.txt"), ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FailureTextOf([&] { Save(c.path, "x"); }), CreateFailureText(c.path, c.err));
  }
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace velmora
