// Names in any script reach the files: what the program holds in UTF-8 is
// named to Windows in UTF-16, never through the ANSI code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_paths.h"
#include "base/read_only_file.h"
#include "tests/base/windows/wide_files.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;
using testing::WideListFolder;
using testing::WidePath;
using testing::WideReadText;

// Reads through ReadOnlyFile, the program's own way in, until ReadSome returns 0.
std::string ReadWhole(const std::string& path) {
  ReadOnlyFile file(path);
  std::string text;
  char buffer[7];  // small, so that the reading goes round several times
  while (const std::size_t got = file.ReadSome(buffer, sizeof buffer)) text.append(buffer, got);
  return text;
}

// The label is kept apart from the names because a test's name can hold only ASCII letters, digits
// and underscores.
struct WideName {
  const char* label;  // the test's name
  const char* folder;
  const char* file;
};

class WidePaths : public ::testing::TestWithParam<WideName> {};

TEST_P(WidePaths, WrittenUnderTheNameGivenAndReadBack) {
  TempDir dir;
  const std::string folder = PathInFolder(dir.path(), GetParam().folder);
  std::filesystem::create_directory(WidePath(folder));
  const std::string path = PathInFolder(folder, GetParam().file);
  // Eight bytes, one more than ReadWhole's buffer, so one read cannot take it all; the \r\n would
  // show any line end translation.
  const std::string text = "frames\r\n";

  WriteFileAtomically(path, text.data(), text.size());

  EXPECT_EQ(WideReadText(WidePath(path)), text);
  // Exactly one entry: a mangled name fails here, and so does a temporary file left behind by the
  // write.
  EXPECT_EQ(WideListFolder(WidePath(folder)), std::vector<std::string>{GetParam().file});
  EXPECT_EQ(ReadWhole(path), text);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WidePaths,
                         ::testing::Values(WideName{"Japanese", "ダンス", "踊り.txt"},
                                           WideName{"Accented", "Zoë Café", "señal ñ.png"},
                                           WideName{"Greek", "Ελληνικά", "τεστ.txt"},
                                           WideName{"Ascii", "plain", "dance.txt"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A separator is added only where one is needed: "out/" keeps its slash and gets no second, and an
// empty folder adds nothing, since a leading separator would turn the relative name into one from
// the root.
TEST(WidePaths, JoinedWithTheSystemSeparator) {
  EXPECT_EQ(PathInFolder("C:\\出力", "dance.png"), "C:\\出力\\dance.png");
  EXPECT_EQ(PathInFolder("out/", "dance.txt"), "out/dance.txt");
  EXPECT_EQ(PathInFolder("", "dance.txt"), "dance.txt");
}

}  // namespace
}  // namespace velmora
