/*
 * Checks the steps from an editor text to frame indices: the text is cut into lines, a line into
 * tokens, and a token is read as a 32-bit integer. ParseScenarioLine joins the last two steps: it
 * asks for exactly nine tokens, takes the first as the name and reads the other eight as integers.
 * A wrong count makes the line no scenario line, whatever its tokens hold, while a bad integer
 * among nine tokens is a syntax error. Each step is also tested alone, so a failure points to the
 * step that broke.
 */
#include "core/scenario_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/line_reading.h"

namespace velmora {
namespace {

using Kind = ScenarioLine::Kind;
using Frames = std::array<std::int32_t, 8>;

// Serves as the default of a case, so that lines about names or blanks need not repeat the
// indices.
constexpr Frames kZeroToSeven = {0, 1, 2, 3, 4, 5, 6, 7};

// The bad token is counted with the name as token 0, so the eight indices are 1 to 8. In "walk 0 a
// 2 3 b 5 6 7" the a is token 2, and the later b is not reported.
struct LineCase {
  const char* label;
  std::string line;
  std::size_t tokens;
  Kind kind;
  std::string name = {};         // kScenarioLine
  Frames frames = kZeroToSeven;  // kScenarioLine
  int bad_token = 0;             // kSyntaxError
};

TEST(ParseScenarioLine, ReadsTheLinesAsWritten) {
  // Control codes such as \x01 and \x1f separate tokens as a space does. The literal is broken
  // after \x1f because a hexadecimal escape would otherwise take the 5 that follows as one more
  // digit. A quoted index keeps its spaces: " 7" still reads as 7, but "7 " is a syntax error.
  const std::vector<LineCase> cases = {
      {"plain", "walk 0 1 2 3 4 5 6 7", 9, Kind::kScenarioLine, "walk"},
      {"tabs, runs and blanks at both ends",
       " \t walk\t0  1\t\t2 3\x01 4\x1f"
       "5   6 7 \t\r ",
       9, Kind::kScenarioLine, "walk"},
      {"eight tokens", "walk 0 1 2 3 4 5 6", 8, Kind::kNotScenarioLine},
      {"ten tokens", "walk 0 1 2 3 4 5 6 7 8", 10, Kind::kNotScenarioLine},
      {"commas", "walk,0,1,2,3,4,5,6,7", 1, Kind::kNotScenarioLine},
      {"quoted name", "\"big jump\" 0 1 2 3 4 5 6 7", 9, Kind::kScenarioLine, "big jump"},
      {"quoted name, no blank after", "\"big jump\"0 1 2 3 4 5 6 7", 9, Kind::kScenarioLine,
       "big jump"},
      {"empty name", "\"\" 0 1 2 3 4 5 6 7", 9, Kind::kScenarioLine, ""},
      {"quote inside a bare token", "say\"hi\" 0 1 2 3 4 5 6 7", 9, Kind::kScenarioLine,
       "say\"hi\""},
      {"doubled quote", "\"a\"\"b\" 0 1 2 3 4 5 6 7", 9, Kind::kScenarioLine, "a\"b"},
      {"closed quote then bare", "\"ab\"cd 0 1 2 3 4 5 6 7", 10, Kind::kNotScenarioLine},
      {"unclosed last quote", "walk 0 1 2 3 4 5 6 \"7", 9, Kind::kScenarioLine, "walk"},
      {"unclosed first quote", "\"walk 0 1 2 3 4 5 6 7", 1, Kind::kNotScenarioLine},
      {"quoted leading space", "walk 0 1 2 3 4 5 6 \" 7\"", 9, Kind::kScenarioLine, "walk"},
      {"quoted trailing space", "walk 0 1 2 3 4 5 6 \"7 \"", 9, Kind::kSyntaxError, {}, {}, 8},
      {"letter after digits", "walk 0 1 2 3 4 5 6 7x", 9, Kind::kSyntaxError, {}, {}, 8},
      {"first bad token counts", "walk 0 a 2 3 b 5 6 7", 9, Kind::kSyntaxError, {}, {}, 2},
      {"multi-byte name", "\xe6\xad\xa9\xe3\x81\x8f 0 1 2 3 4 5 6 7", 9, Kind::kScenarioLine,
       "\xe6\xad\xa9\xe3\x81\x8f"},
      {"mixed index forms",
       "jump -1 $10 x1F 0X7fffffff -2147483648 +3 007 $FFFFFFFF",
       9,
       Kind::kScenarioLine,
       "jump",
       {-1, 16, 31, 2147483647, -2147483647 - 1, 3, 7, -1}},
      {"empty line", "", 0, Kind::kNotScenarioLine},
      {"blanks only", " \t\r\n ", 0, Kind::kNotScenarioLine},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The count is checked apart from the kind, since one token and ten tokens give the same kind.
    EXPECT_EQ(SplitTokens(c.line).size(), c.tokens);
    const ScenarioLine got = ParseScenarioLine(c.line);
    ASSERT_EQ(got.kind, c.kind);
    if (c.kind == Kind::kScenarioLine) {
      EXPECT_EQ(got.name, c.name);
      EXPECT_EQ(got.frames, c.frames);
    }
    // For the other kinds the field is left unchecked, and the 0 in the case says nothing about
    // them.
    if (c.kind == Kind::kSyntaxError) {
      EXPECT_EQ(got.bad_token, c.bad_token);
    }
  }
}

TEST(SplitTokens, CutsAtBlanksAndQuotes) {
  using Tokens = std::vector<std::string>;
  // A quote has a meaning only where a token starts. From there the token runs to the closing
  // quote, or to the end of the line if there is none, and two quotes in a row stand for one. In
  // """" the first opens, the middle two give one quote and the last closes.
  const struct {
    std::string line;
    Tokens tokens;
  } cases[] = {
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"walk 0 1", {"walk 0 1"}},
      {"\"a\"\"b", {"a\"b"}},         // unclosed, pair still reduced
      {"\"\"\"\"", {"\""}},           // a quoted token holding one quote
      {"a \"\" b", {"a", "", "b"}},   // only a quoted token is empty
      {"x x x", {"x", "x", "x"}},     // repeats kept in order
      {"a\"b c\"", {"a\"b", "c\""}},  // a quote inside a token opens nothing
      {"a;b,c", {"a;b,c"}},           // no separators besides blanks
      {"a\x7f b", {"a\x7f", "b"}},    // code 127 is a token character
      {"a\xe3\x80\x80"
       "b",
       {"a\xe3\x80\x80"
        "b"}},                       // an ideographic space is no blank
      {"\xc2\xa0x", {"\xc2\xa0x"}},  // nor is a no-break space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitTokens(c.line), c.tokens) << c.line;
  }
}

TEST(ParseIntegerText, AcceptsDecimalAndHexadecimal) {
  // Decimal text has to fit the signed range, while hexadecimal may fill all 32 bits and is then
  // taken as signed: $FFFFFFFF is -1. A minus sign applies after that, so -$FFFFFFFF is 1 and
  // -$80000000 stays the lowest integer. Leading zeros do not count toward the 32 bits, which lets
  // $00000000FF pass. Spaces may come before the sign, but a tab may not, and nothing may follow
  // the digits.
  const struct {
    std::string text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"12", 12},
      {"+12", 12},
      {"0012", 12},
      {"-12", -12},
      {"0", 0},
      {"+0", 0},
      {"-0", 0},
      {"   12", 12},
      {"  -12", -12},
      {"12 ", std::nullopt},
      {"\t12", std::nullopt},
      {"$1F", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"+$1F", 31},
      {"-$1F", -31},
      {"-0x1F", -31},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"$00000000FF", 255},
      {"$100000000", std::nullopt},
      {"$FFFFFFFFFFFFFFFFFFFF", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"4294967297", std::nullopt},  // no wrap-around in decimal
      {"99999999999999999999999", std::nullopt},
      {"-2147483648", -2147483647 - 1},
      {"-$80000000", -2147483647 - 1},
      {"-2147483649", std::nullopt},
      {"-$FFFFFFFF", 1},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"1,000", std::nullopt},
      {"- 5", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"00x5", std::nullopt},
      {"$-5", std::nullopt},
      {"$G", std::nullopt},
      {"0x1F ", std::nullopt},
      {"\xef\xbc\x91", std::nullopt},  // a full-width digit is no digit
  };
  // Comparing the optionals tells a refused text from one that reads as 0, which a plain integer
  // result could not do.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseIntegerText(c.text), c.value) << "text: \"" << c.text << '"';
  }
}

TEST(EditorLinesOfText, CountsEveryRowButAnEmptyLastOne) {
  using Lines = std::vector<std::string>;
  // A break ends its row, and what follows the last break is a row of its own only if it is not
  // empty. "\r\n" alone is therefore one empty line and a text with two final breaks ends in one,
  // while a single space after the last break does count.
  const struct {
    const char* label;
    std::string text;
    Lines lines;
  } cases[] = {
      {"empty text", "", {}},
      {"one line", "walk 0 1 2 3 4 5 6 7", {"walk 0 1 2 3 4 5 6 7"}},
      {"one line and a break", "walk 0 1 2 3 4 5 6 7\r\n", {"walk 0 1 2 3 4 5 6 7"}},
      {"two final breaks", "walk 0 1 2 3 4 5 6 7\r\n\r\n", {"walk 0 1 2 3 4 5 6 7", ""}},
      {"a break only", "\r\n", {""}},
      {"empty rows between", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
      {"lone CR and LF", "a\rb\nc", {"a", "b", "c"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"blank last row counts", "a\r\n ", {"a", " "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditorLinesOfText(c.text), c.lines) << c.label;
  }
}

// The 100 characters past the limit are dropped and do not become a line of their own, so later
// lines keep their numbers.
TEST(EditorLinesOfText, ReadsALineUpToItsLimit) {
  const std::string long_line(kEditorLineLimit + 100, 'a');
  // A line of exactly the limit has to stay whole, which catches a cut that comes one character
  // early.
  const std::string exact(kEditorLineLimit, 'b');
  const auto lines = EditorLinesOfText(long_line + "\r\n" + exact + "\r\nnext");
  // The entries are read by index below, so the count has to be certain first.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], long_line.substr(0, kEditorLineLimit));
  EXPECT_EQ(lines[1], exact);
  EXPECT_EQ(lines[2], "next");
}

}  // namespace
}  // namespace velmora
