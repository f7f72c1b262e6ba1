// Setting one frame index of a line: only that token changes, every other
// byte stays, and lines with fewer indices or none grow as they should.
#include "core/frame_index_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/scenario_lines.h"

namespace velmora {
namespace {

// The slot asked for and the slot written differ when a line is short: slot 5 of "walk 3 4" is
// written as slot 2, the next free one. The label also becomes the test's name.
struct EditCase {
  const char* label;
  std::string line;
  int slot;
  std::string index;
  std::string expected;
  int written_slot;
};

class SetFrameIndexTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(SetFrameIndexTable, ChangesThatTokenOnly) {
  const EditCase& c = GetParam();
  // The last argument names the line only when it has no token yet; the cases that already have a
  // name must not show "line7".
  const LineEdit edit = SetFrameIndex(c.line, c.slot, c.index, "line7");
  EXPECT_EQ(ApplyLineEdit(c.line, edit), c.expected);
  EXPECT_EQ(edit.slot, c.written_slot);
  // What the edit leaves is read with the index where it was written.
  const std::vector<std::string> tokens = SplitTokens(ApplyLineEdit(c.line, edit));
  // Token 0 is the name, so slot n is token n + 1: slot 2 is tokens[3]. The assertion stops the
  // test before an index past the end.
  ASSERT_GT(tokens.size(), std::size_t(edit.slot) + 1);
  EXPECT_EQ(tokens[std::size_t(edit.slot) + 1], c.index);
}

// In the unclosed quote case the closing quote has to be added before the index, or " 2" would be
// read as part of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetFrameIndexTable,
    ::testing::Values(
        EditCase{"first index", "walk 0 1 2 3 4 5 6 7", 0, "12", "walk 12 1 2 3 4 5 6 7", 0},
        EditCase{"last index", "walk 0 1 2 3 4 5 6 7", 7, "9", "walk 0 1 2 3 4 5 6 9", 7},
        EditCase{"blanks of every kind kept", "  walk\t0   $1 \x01 2 3 4 5 6 7  ", 1, "30",
                 "  walk\t0   30 \x01 2 3 4 5 6 7  ", 1},
        EditCase{"quoted name with blanks", "\"big walk\" 0 1 2 3 4 5 6 7", 2, "5",
                 "\"big walk\" 0 1 5 3 4 5 6 7", 2},
        EditCase{"quoted name with a doubled quote", "\"say \"\"hi\"\"\" 0 1 2 3 4 5 6 7", 0, "8",
                 "\"say \"\"hi\"\"\" 8 1 2 3 4 5 6 7", 0},
        EditCase{"quoted name joined to its first index", "\"a\"0 1 2 3 4 5 6 7", 0, "4",
                 "\"a\"4 1 2 3 4 5 6 7", 0},
        EditCase{"fewer indices: appended as the next", "walk 3 4", 5, "6", "walk 3 4 6", 2},
        EditCase{"fewer indices: trailing blanks stay behind", "walk 3 \t", 1, "6", "walk 3 6 \t",
                 1},
        EditCase{"a name alone", "walk", 0, "1", "walk 1", 0},
        EditCase{"unclosed quoted name is closed first", "\"open name", 0, "2", "\"open name\" 2",
                 0},
        EditCase{"empty line", "", 3, "5", "line7 5", 0},
        EditCase{"line of blanks", " \t", 0, "5", " \tline7 5", 0},
        EditCase{"bytes that are not UTF-8 kept", "w\xff\xfe 0 1 \x80 3", 3, "11",
                 "w\xff\xfe 0 1 \x80 11", 3},
        EditCase{"multi-byte name kept", "\xe6\xad\xa9\xe3\x81\x8f 0 1", 1, "-1",
                 "\xe6\xad\xa9\xe3\x81\x8f 0 -1", 1},
        EditCase{"more than nine tokens", "a 0 1 2 3 4 5 6 7 8 9", 7, "70",
                 "a 0 1 2 3 4 5 6 70 8 9", 7}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      // Test names may hold only letters, digits and underscores and must be unique, so labels
      // have to stay distinct after the replacement. The cast matters because isalnum is undefined
      // for negative char values.
      std::string name = info.param.label;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(TokenSpans, CoverEachTokenWithItsQuotes) {
  // A closing quote ends its token even with no blank after it, so the e that follows is a token
  // of its own and the line has four.
  const std::string line = " ab \"c d\"e  \"f";
  const std::vector<TokenSpan> spans = TokenSpans(line);
  ASSERT_EQ(spans.size(), 4u);
  // The end is one past the token's last character: "ab" spans 1 to 3.
  EXPECT_EQ(line.substr(spans[0].start, spans[0].end - spans[0].start), "ab");
  EXPECT_EQ(line.substr(spans[1].start, spans[1].end - spans[1].start), "\"c d\"");
  EXPECT_EQ(line.substr(spans[2].start, spans[2].end - spans[2].start), "e");
  EXPECT_EQ(line.substr(spans[3].start, spans[3].end - spans[3].start), "\"f");
  EXPECT_FALSE(spans[1].unclosed_quote);
  EXPECT_TRUE(spans[3].unclosed_quote);
  // SplitTokens drops the quotes that the spans include, so the two must agree in number and order
  // but not in text.
  EXPECT_EQ(SplitTokens(line), (std::vector<std::string>{"ab", "c d", "e", "f"}));
}

TEST(NewLineName, CountsFromOne) {
  EXPECT_EQ(NewLineName(0), "line1");
  EXPECT_EQ(NewLineName(41), "line42");
}

}  // namespace
}  // namespace velmora
