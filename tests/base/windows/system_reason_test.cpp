// The reasons in failure texts are the system's own, from FormatMessageW, as
// the Linux build's are strerror's; paths are shown in the system's absolute
// form.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/failure.h"
#include "base/file_errors.h"
#include "base/file_paths.h"
#include "base/read_only_file.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::FailureTextOf;

// Fetches the system's message directly, without SystemReason, so that the test has a second
// source to compare with. FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 alone, as
// no arguments are passed to fill them. A failed call gives length 0 and so an empty string.
std::wstring FormatMessageText(DWORD code) {
  wchar_t buffer[512] = {};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     buffer, sizeof buffer / sizeof buffer[0], nullptr);
  return std::wstring(buffer, length);
}

class SystemReasons : public ::testing::TestWithParam<DWORD> {};

TEST_P(SystemReasons, TheSystemsTextWithoutItsLineEndOrFullStop) {
  const std::string reason = SystemReason(static_cast<int>(GetParam()));
  ASSERT_FALSE(reason.empty());
  // back() needs a non-empty string, which the fatal check above ensures.
  EXPECT_NE(reason.back(), '.');
  EXPECT_NE(reason.back(), '\n');
  EXPECT_NE(reason.back(), '\r');
  EXPECT_NE(reason.back(), ' ');
  // The same words FormatMessageW gives, in UTF-8.
  const std::wstring system = FormatMessageText(GetParam());
  ASSERT_FALSE(system.empty());
  // The first call has no buffer and only returns the size needed. The source length is passed, so
  // no terminating zero is counted and the string gets exactly the text's bytes.
  const int length = WideCharToMultiByte(CP_UTF8, 0, system.data(), static_cast<int>(system.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, system.data(), static_cast<int>(system.size()), utf8.data(),
                      length, nullptr, nullptr);
  // rfind from position 0 can match only at the start: the reason has to be a prefix of the full
  // message, which may go on with a full stop and line end.
  EXPECT_EQ(utf8.rfind(reason, 0), 0u) << utf8;
}

INSTANTIATE_TEST_SUITE_P(Codes, SystemReasons,
                         ::testing::Values(ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                                           ERROR_ACCESS_DENIED, ERROR_DISK_FULL,
                                           ERROR_SHARING_VIOLATION));

TEST(SystemReasons, AMissingFileIsNamedInFullWithTheReason) {
  testing::TempDir dir;
  const std::string path = PathInFolder(dir.path(), "なし.png");
  const std::string text = FailureTextOf([&] { ReadOnlyFile file(path); });
  EXPECT_EQ(text, "ファイル " + AbsolutePath(path) + " は開けません。 " +
                      SystemReason(ERROR_FILE_NOT_FOUND) + " ");
  // "X:\...\なし.png": a drive, backslashes only.
  const std::string absolute = AbsolutePath(path);
  EXPECT_EQ(absolute.substr(1, 2), ":\\");
  EXPECT_EQ(absolute.find('/'), std::string::npos);
  // Eleven bytes in UTF-8: the backslash 1, the two kana 3 each, ".png" 4.
  EXPECT_EQ(absolute.substr(absolute.size() - 11), "\\なし.png");
}

TEST(SystemReasons, ARelativePathIsNamedFromTheCurrentFolder) {
  wchar_t current[MAX_PATH] = {};
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  std::wstring expected = std::wstring(current) + L"\\a\\b.txt";
  const int length = WideCharToMultiByte(
      CP_UTF8, 0, expected.data(), static_cast<int>(expected.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, expected.data(), static_cast<int>(expected.size()), utf8.data(),
                      length, nullptr, nullptr);
  // "." goes and "c/.." cancels out, which leaves a\b.txt. The test creates none of these, so the
  // path has to resolve without the file being there.
  EXPECT_EQ(AbsolutePath("a/./c/../b.txt"), utf8);
}

}  // namespace
}  // namespace velmora
