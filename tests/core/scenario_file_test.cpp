/*
 * Checks how a scenario text moves between disk and memory: loading turns line breaks into CR LF
 * and ends the text at the first zero byte, while saving writes the bytes it is given unchanged.
 * The tests put raw bytes into a temporary folder and compare what is loaded, or what is found on
 * disk after a save. Where a byte-order mark or the memory budget matters, the loaded text goes on
 * to be split into editor lines. The failure tests compare the whole message, and those that save
 * also list the folder, so that a file left behind by a broken save shows up.
 */
#include "core/scenario_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/memory_budget.h"
#include "core/line_reading.h"
#include "core/scenario_lines.h"
#include "tests/support/disk_options.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::FailureTextOf;
using testing::ListFolder;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// CR followed by LF is one break, and a CR or LF on its own is one too. "a\r\r\nb\n\nc" thus holds
// four: CR, CR LF, LF and LF.
TEST(LoadScenarioFile, MakesEveryBreakCrLfAndStopsAtZero) {
  // The texts with a zero byte are built with an explicit length, since a string made from the
  // bare literal would end at that byte and the case would test nothing.
  const struct {
    const char* label;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty file", "", ""},
      {"CR LF kept", "a 1\r\nb 2\r\n", "a 1\r\nb 2\r\n"},
      {"LF only", "a 1\nb 2\n", "a 1\r\nb 2\r\n"},
      {"CR only", "a 1\rb 2\r", "a 1\r\nb 2\r\n"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb"},
      {"mixed breaks", "a\r\r\nb\n\nc", "a\r\n\r\nb\r\n\r\nc"},
      {"byte-order mark kept", "\xef\xbb\xbfwalk", "\xef\xbb\xbfwalk"},
      {"cut at a zero byte", std::string("a\r\nb\0c\nd", 8), "a\r\nb"},
      {"zero byte first", std::string("\0abc", 4), ""},
      {"bytes that are not UTF-8", "\xff\xfe\x80 \xc3(\xed\xa0\x80",
       "\xff\xfe\x80 \xc3(\xed\xa0\x80"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("scenario.txt");
    WriteText(path, c.bytes);
    EXPECT_EQ(LoadScenarioFile(path), c.text) << c.label;
  }
}

TEST(LoadScenarioFile, StopsReadingAtTheFirstZeroByte) {
  // An endless source of zero bytes loads as an empty text instead of filling memory.
  EXPECT_EQ(LoadScenarioFile("/dev/zero"), "");
  TempDir dir;
  // The zero lies well past the 65,536-byte boundaries that the test of split breaks aims at, so
  // looking for it in the first piece alone would not find it.
  WriteText(dir.File("late-zero.txt"), std::string(200000, 'a') + '\0' + "tail");
  EXPECT_EQ(LoadScenarioFile(dir.File("late-zero.txt")), std::string(200000, 'a'));
}

// The three bytes of the mark are not blanks, so they stay joined to the name. The line still has
// nine tokens, but its name is not equal to "walk".
TEST(LoadScenarioFile, ByteOrderMarkBelongsToTheFirstToken) {
  TempDir dir;
  WriteText(dir.File("bom.txt"), "\xef\xbb\xbfwalk 0 1 2 3 4 5 6 7\r\n");
  const auto lines = EditorLinesOfText(LoadScenarioFile(dir.File("bom.txt")));
  ASSERT_EQ(lines.size(), 1u);
  const ScenarioLine line = ParseScenarioLine(lines[0]);
  ASSERT_EQ(line.kind, ScenarioLine::Kind::kScenarioLine);
  EXPECT_EQ(line.name, "\xef\xbb\xbfwalk");
}

TEST(SaveScenarioFile, WritesTheTextByteForByteAndLoadsItBack) {
  // The breaks in these texts are all CR LF already and no text has a zero byte; otherwise loading
  // would not give back the same bytes.
  const std::string texts[] = {
      "",
      "walk 0 1 2 3 4 5 6 7",
      "walk 0 1 2 3 4 5 6 7\r\n\r\n",
      "\r\n\"big jump\" 0 1 2 3 4 5 6 7\r\n\xe6\xad\xa9 $1F 0 0 0 0 0 0 0",
      "\xef\xbb\xbf\xff\xfe\x80\xc3(",  // a mark and bytes that are not UTF-8
      std::string(100000, 'z'),
  };
  TempDir dir;
  const std::string path = dir.File("scenario.txt");
  // All texts go to the same path. The fifth has eight bytes and follows a longer one, so a save
  // that did not shorten the old file would leave its tail behind.
  for (const std::string& text : texts) {
    SaveScenarioFile(path, text);
    EXPECT_EQ(ReadText(path), text);
    EXPECT_EQ(LoadScenarioFile(path), text);
  }
  // Six saves leave one file, so no helper file of a save may remain.
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"scenario.txt"});
}

// The change to CR LF happens while loading, and saving merely keeps it. The CR file has no break
// at its end and gets none.
TEST(SaveScenarioFile, WritesLoadedLfAndCrFilesBackWithCrLf) {
  TempDir dir;
  WriteText(dir.File("lf.txt"), "a 0 1 2 3 4 5 6 7\nb 0 1 2 3 4 5 6 7\n");
  WriteText(dir.File("cr.txt"), "a 0 1 2 3 4 5 6 7\rb 0 1 2 3 4 5 6 7");
  SaveScenarioFile(dir.File("lf.txt"), LoadScenarioFile(dir.File("lf.txt")));
  SaveScenarioFile(dir.File("cr.txt"), LoadScenarioFile(dir.File("cr.txt")));
  EXPECT_EQ(ReadText(dir.File("lf.txt")), "a 0 1 2 3 4 5 6 7\r\nb 0 1 2 3 4 5 6 7\r\n");
  EXPECT_EQ(ReadText(dir.File("cr.txt")), "a 0 1 2 3 4 5 6 7\r\nb 0 1 2 3 4 5 6 7");
}

TEST(ScenarioFileFailures, ShowTheFullPathAndTheSystemsReason) {
  TempDir dir;
  const std::string cwd = std::filesystem::current_path().string();
  // A relative path is shown in full.
  const std::string missing = "velmora-no-such-folder/none.txt";
  // The path is relative to the working directory, so a folder of that name there would make the
  // checks below meaningless.
  ASSERT_FALSE(std::filesystem::exists(missing));
  // The texts for loading and saving differ in more than words: the one for loading has no quotes
  // around the path and ends in a space, and both are compared to the last character.
  EXPECT_EQ(FailureTextOf([&] { LoadScenarioFile(missing); }),
            "ファイル " + cwd + "/" + missing + " は開けません。 No such file or directory ");
  EXPECT_EQ(FailureTextOf([&] { SaveScenarioFile(missing, "walk"); }),
            "ファイル \"" + cwd + "/" + missing + "\" を作成できません。No such file or directory");

  const std::string folder = dir.File("folder");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(FailureTextOf([&] { LoadScenarioFile(folder); }),
            "ファイル " + folder + " は開けません。 Is a directory ");
  EXPECT_EQ(FailureTextOf([&] { SaveScenarioFile(folder, "walk"); }),
            "ファイル \"" + folder + "\" を作成できません。Is a directory");
  // A save replaces what stands at its path, so it has to be shown that a folder there survives
  // the refused save.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"folder"});
}

// A CR LF that the reading splits between two pieces is still one break.
TEST(ScenarioFile, ACrLfAcrossTheReadsIsOneBreak) {
  TempDir dir;
  const std::string path = dir.File("scenario.txt");
  // With 65,535 letters the CR is the last byte of the first 65,536 and the LF the first byte
  // after them. With 65,536 the pair starts exactly on the boundary, and 131,071 repeats the split
  // at the second one.
  for (const std::size_t before : {std::size_t{65535}, std::size_t{65536}, std::size_t{131071}}) {
    SCOPED_TRACE(before);
    const std::string text = std::string(before, 'a') + "\r\nb\rc\n";
    WriteText(path, text);
    EXPECT_EQ(LoadScenarioFile(path), std::string(before, 'a') + "\r\nb\r\nc\r\n");
  }
}

// A scenario beyond the memory the process can get fails with the
// out-of-memory text, as a picture does, instead of the process being
// killed while it reads; so do its editor lines.
TEST(ScenarioFileFailures, AScenarioBeyondTheMemoryBudgetFailsWithItsText) {
  TempDir dir;
  const std::string path = dir.File("scenario.txt");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "walking 0 1 2 3 4 5 6 7\n";  // 480,000 bytes
  WriteText(path, text);
  // 256 KiB is 262,144 bytes, less than the 480,000 of the file, so the text cannot be held whole.
  EXPECT_EQ(FailureTextOf([&] { LoadScenarioFile(path, MemoryBudget::Fixed(256 * 1024)); }),
            kOutOfMemoryText);
  const std::string loaded = LoadScenarioFile(path, MemoryBudget::Fixed(4u << 20));
  // Each of the 20,000 LF breaks gains a CR, which makes 500,000 bytes.
  EXPECT_EQ(loaded.size(), text.size() + 20000);
  // 20,000 strings of 32 bytes do not fit in 512 KiB.
  EXPECT_EQ(FailureTextOf([&] { EditorLinesOfText(loaded, MemoryBudget::Fixed(512 * 1024)); }),
            kOutOfMemoryText);
  EXPECT_EQ(EditorLinesOfText(loaded, MemoryBudget::Fixed(4u << 20)).size(), 20000u);
}

TEST(ScenarioFileFailures, AFailingWriteKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("scenario.txt");
  const std::string good = "walk 0 1 2 3 4 5 6 7\r\n";
  SaveScenarioFile(path, good);
  // The line has 22 bytes and the text to save 66. The rooms of 0, 5 and 25 bytes make the write
  // fail at once, inside the first line, and after a whole line that would look like a valid file.
  for (std::size_t room_at_start : {std::size_t{0}, std::size_t{5}, good.size() + 3}) {
    SCOPED_TRACE(room_at_start);
    // Each round has its own variable, so what one write does to the room cannot reach the next.
    std::size_t room = room_at_start;
    EXPECT_EQ(FailureTextOf(
                  [&] { SaveScenarioFile(path, good + good + good, testing::DiskWithRoom(room)); }),
              "ストリームへの書き込みエラー");
    // The old content must still be there in full, which rules out writing over the file in place.
    EXPECT_EQ(ReadText(path), good);
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"scenario.txt"});
  }
  // A new file that cannot be written in full is not left behind either.
  std::size_t room = 2;
  EXPECT_EQ(FailureTextOf(
                [&] { SaveScenarioFile(dir.File("new.txt"), good, testing::DiskWithRoom(room)); }),
            "ストリームへの書き込みエラー");
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"scenario.txt"});
}

}  // namespace
}  // namespace velmora
