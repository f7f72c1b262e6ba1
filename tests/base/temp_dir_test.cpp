// The tests' own temporary folders: removing one touches nothing outside it.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace velmora {
namespace {

TEST(TempDir, RemovalLeavesWhatItsLinksPointToAlone) {
  testing::TempDir outside;
  const std::string kept = outside.File("kept.txt");
  testing::WriteText(kept, "kept");
  ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
  {
    testing::TempDir dir;
    std::filesystem::create_symlink(kept, dir.File("link.txt"));
  }
  struct stat st {};
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(testing::ReadText(kept), "kept");
}

}  // namespace
}  // namespace velmora
