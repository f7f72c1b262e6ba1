// How the export reads one editor line against a grid: the kind, the token at
// fault and the reason the window and velmora-export give for it.
#include "core/line_reading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/cell_grid.h"
#include "core/mend_text.h"

namespace velmora {
namespace {

using Kind = LineReading::Kind;
using Fault = LineReading::Fault;

// The bounds a loaded sheet of that size gives on the alpha path.
CellBounds Bounds(std::int64_t width, std::int64_t height, std::int32_t across, std::int32_t down) {
  // CutIntoCells gives back an empty optional when the sheet cannot be cut that way, so the sizes
  // passed here have to leave at least one pixel for each cell across and down.
  const std::optional<CellGrid> grid = CutIntoCells({across, down}, width, height);
  EXPECT_TRUE(grid.has_value());
  // The pixel size travels with the grid because an index is judged against the pixels the sheet
  // has: a row under the last grid row still counts when whole cells are left there.
  return CellBounds{*grid, down, width, height};
}

// The defaults describe a line without a fault. The slot counts the eight frame indices from 0 and
// leaves the name out, so the last one is 7 and -1 means that no index is at fault. An empty
// reason means that the text is not compared for that case.
struct ReadingCase {
  const char* label;
  CellBounds bounds;
  std::string line;
  Kind kind;
  Fault fault = Fault::kNone;
  int slot = -1;
  std::string token = {};
  std::string reason = {};  // the syntax error's reason, or the skipped line's
};

// Begins right after the quoted token, so a case puts the token as it was read in front of it,
// with a trailing space if it had one.
const std::string kNotInteger =
    " is not an integer (write it in decimal, such as 12, or hexadecimal, such as $1F)";
const std::string kSkippedTail =
    ": the export skips it, and its row in dance.png stays transparent";

// The order of judgement decides which fault is named: first the number of tokens, then the
// integer text of all eight indices, then their cells. In "bad 99 0 7x" the index 99 is outside
// the grid, yet slot 2 is reported because 7x is no integer. The line with ten tokens is skipped
// although its x is no integer either.
TEST(ReadEditorLine, KindTokenAndReasonAgainstTheGrid) {
  // 10 x 5 gives 50 cells, numbered from 0, so $31 (49) is the last one inside and $32 (50) the
  // first one outside.
  const CellBounds ten_by_five = Bounds(100, 50, 10, 5);  // cells 10 x 10
  // 10 x 100 cut 1 x 40: cells 10 x 2, and ten more whole rows below the grid.
  const CellBounds rows_below = Bounds(10, 100, 1, 40);
  // Two columns put index -1 in another place than one column does. Division in C++ rounds toward
  // zero, so -1 / 2 is row 0 and -1 % 2 is column -1, left of the sheet, while with one column -1
  // is row -1, above it. Both have to be refused, so a test of the row alone is not enough.
  const CellBounds two_across = Bounds(10, 100, 2, 40);
  const CellBounds one_cell = Bounds(128, 96, 1, 1);
  // A preview copy narrower than the sheet (after a failed load): the first
  // grid column alone fits.
  CellBounds narrow = ten_by_five;
  // The cells stay 10 pixels wide, so the second column would need 20 pixels where 15 are left. In
  // "n 0 10 1" the indices 0 and 10 are in the first column and pass, and 1, in the second, is the
  // fault in slot 2.
  narrow.width = 15;

  // Fault::kNotInteger covers both text that is no number and a number beyond 32 bits; the reason
  // text alone tells them apart.
  const std::vector<ReadingCase> cases = {
      {"inside", ten_by_five, "walk 0 1 2 3 4 5 6 7", Kind::kScenarioLine},
      {"last cell of the grid", ten_by_five, "end 49 0 0 0 0 0 0 $31", Kind::kScenarioLine},
      {"first index past the grid", ten_by_five, "far 0 0 0 0 0 0 0 50", Kind::kSyntaxError,
       Fault::kCellOutside, 7, "50",
       "frame index 50 names a cell outside the 10 × 5 grid (frame indices 0 to 49)"},
      {"negative index", ten_by_five, "neg -1 0 0 0 0 0 0 0", Kind::kSyntaxError,
       Fault::kCellOutside, 0, "-1",
       "frame index -1 names a cell outside the 10 × 5 grid (frame indices 0 to 49)"},
      {"hexadecimal index named with its value", ten_by_five, "hex 0 $32 0 0 0 0 0 0",
       Kind::kSyntaxError, Fault::kCellOutside, 1, "$32",
       "frame index $32 (50) names a cell outside the 10 × 5 grid (frame indices 0 to 49)"},
      {"first outside index counts", ten_by_five, "two 0 0 60 0 70 0 0 0", Kind::kSyntaxError,
       Fault::kCellOutside, 2, "60"},
      {"integer text is read before cells", ten_by_five, "bad 99 0 7x 0 0 0 0 0",
       Kind::kSyntaxError, Fault::kNotInteger, 2, "7x", "frame index \"7x\"" + kNotInteger},
      {"quoted trailing space", ten_by_five, "q 0 0 0 0 0 0 0 \"7 \"", Kind::kSyntaxError,
       Fault::kNotInteger, 7, "7 ", "frame index \"7 \"" + kNotInteger},
      {"beyond 32 bits", ten_by_five, "big 2147483648 0 0 0 0 0 0 0", Kind::kSyntaxError,
       Fault::kNotInteger, 0, "2147483648",
       "frame index \"2147483648\" does not fit 32 bits (-2147483648 to 2147483647, or $0 to "
       "$FFFFFFFF)"},
      {"hexadecimal beyond 32 bits", ten_by_five, "big 0 -$100000000 0 0 0 0 0 0",
       Kind::kSyntaxError, Fault::kNotInteger, 1, "-$100000000"},
      {"eight tokens", ten_by_five, "walk 0 1 2 3 4 5 6", Kind::kSkipped, Fault::kNone, -1, "",
       "8 tokens where a scenario line has 9 (a name and eight frame indices)" + kSkippedTail},
      {"one token", ten_by_five, "walk,0,1,2,3,4,5,6,7", Kind::kSkipped, Fault::kNone, -1, "",
       "1 token where a scenario line has 9 (a name and eight frame indices)" + kSkippedTail},
      {"empty line", ten_by_five, "", Kind::kSkipped, Fault::kNone, -1, "",
       "no tokens" + kSkippedTail},
      {"ten tokens, one not an integer", ten_by_five, "w x 1 2 3 4 5 6 7 8", Kind::kSkipped},
      {"whole rows below the grid are copied", rows_below, "low 45 49 0 0 0 0 0 0",
       Kind::kScenarioLine},
      {"past the rows below the grid", rows_below, "low 45 49 50 0 0 0 0 0", Kind::kSyntaxError,
       Fault::kCellOutside, 2, "50",
       "frame index 50 names a cell outside the sheet (the 1 × 40 grid and the 10 whole rows of "
       "cells below it hold frame indices 0 to 49)"},
      {"row above the sheet", rows_below, "up -1 0 0 0 0 0 0 0", Kind::kSyntaxError,
       Fault::kCellOutside, 0, "-1"},
      {"column left of the sheet", two_across, "left 0 0 0 0 0 0 0 -1", Kind::kSyntaxError,
       Fault::kCellOutside, 7, "-1"},
      {"lowest integer", two_across, "low -2147483648 0 0 0 0 0 0 0", Kind::kSyntaxError,
       Fault::kCellOutside, 0, "-2147483648"},
      {"one cell", one_cell, "dance 0 1 2 3 0 1 2 3", Kind::kSyntaxError, Fault::kCellOutside, 1,
       "1", "frame index 1 names a cell outside the 1 × 1 grid (frame index 0 only)"},
      {"preview narrower than the sheet", narrow, "n 0 10 1 0 0 0 0 0", Kind::kSyntaxError,
       Fault::kCellOutside, 2, "1", "frame index 1 names a cell outside the sheet"},
  };
  for (const ReadingCase& c : cases) {
    // The expectations below are the same for all cases, so without the label a failure would not
    // tell which line it came from.
    SCOPED_TRACE(c.label);
    const LineReading reading = ReadEditorLine(c.line, c.bounds);
    // ASSERT leaves the whole test and not just this round, so a wrong kind also keeps the later
    // cases from running.
    ASSERT_EQ(reading.kind, c.kind);
    EXPECT_EQ(reading.fault, c.fault);
    EXPECT_EQ(reading.slot, c.slot);
    // The token is compared for syntax errors alone, since the other kinds have no index at fault
    // to name.
    if (c.kind == Kind::kSyntaxError) {
      EXPECT_EQ(reading.Token(), c.token);
    }
    // Reading a line with bounds and asking for the first slot outside them must agree: a line
    // accepted here has no such slot.
    if (c.kind == Kind::kScenarioLine) {
      EXPECT_EQ(FirstSlotOutside(reading, c.bounds), -1);
    }
    // A skipped line is explained by its token count and needs no bounds. A syntax error gets them
    // because its reason quotes the size of the grid and the highest index.
    if (!c.reason.empty()) {
      EXPECT_EQ(
          c.kind == Kind::kSkipped ? SkippedReason(reading) : SyntaxErrorReason(reading, &c.bounds),
          c.reason);
    }
    // Without a grid only tokens and integer text are judged.
    const LineReading unjudged = ReadEditorLine(c.line);
    // "far 0 0 0 0 0 0 0 50" therefore turns into a scenario line here, while the line with 7x
    // stays a syntax error.
    EXPECT_EQ(unjudged.kind, c.fault == Fault::kCellOutside ? Kind::kScenarioLine : c.kind);
  }
}

TEST(ReadEditorLine, KeepsTheNameAndTheIndicesOfAScenarioLine) {
  // A 4 x 2 grid holds the indices 0 to 7, so no value here can fail for its cell; $3, x7, 0x2 and
  // +5 are read as 3, 7, 2 and 5.
  const LineReading reading =
      ReadEditorLine("\"big finish\" 3 7 $3 x7 2 5 0x2 +5", Bounds(128, 96, 4, 2));
  ASSERT_EQ(reading.kind, Kind::kScenarioLine);
  // The quotes are dropped and the space between them is kept, which is how a name of two words
  // stays one token.
  EXPECT_EQ(reading.Name(), "big finish");
  EXPECT_EQ(reading.frames, (std::array<std::int32_t, 8>{3, 7, 3, 7, 2, 5, 2, 5}));
  EXPECT_EQ(reading.token_count, 9u);
}

TEST(FrameInside, FollowsTheCellsTheSheetHolds) {
  // 100 x 60 cut 3 x 2: cells 33 x 30; column 99 belongs to no cell.
  const CellBounds bounds = Bounds(100, 60, 3, 2);
  // The range passes both ends. Index -3 is exactly one row up in column 0, -1 is left of column
  // 0, and 6 would start at pixel row 60, where the sheet ends.
  for (std::int32_t frame = -4; frame <= 7; ++frame) {
    EXPECT_EQ(FrameInside(bounds, frame), frame >= 0 && frame < 6) << frame;
  }
}

TEST(MendText, SyntaxErrorDetailNamesTheLineFromOne) {
  const CellBounds bounds = Bounds(100, 50, 10, 5);
  const LineReading reading = ReadEditorLine("b 0 0 0 0 0 0 oops 0", bounds);
  EXPECT_EQ(SyntaxErrorDetail(2, reading, &bounds), "line 3: frame index \"oops\"" + kNotInteger);
  EXPECT_EQ(MessageWithDetail("Script syntax error.", SyntaxErrorDetail(2, reading, &bounds)),
            "Script syntax error.\nline 3: frame index \"oops\"" + kNotInteger);
  // An empty detail adds no line break, so the message stays a single line.
  EXPECT_EQ(MessageWithDetail("Done.", ""), "Done.");
}

// H and V arrive as the text that was typed, because the detail has to quote what could not be
// read as a number.
TEST(MendText, WrongParameterDetailGivesTheValidRange) {
  // The upper ends are the pixel counts themselves, since a cell is at least one pixel wide and
  // tall.
  const std::string range32x20 =
      "H and V count cells, H from 1 to 32 and V from 1 to 20 for this sheet of 32 × 20 pixels";
  // A parameter is named only when it is wrong, and two wrong ones are joined by "and". With a
  // size of 0 x 0 there is no sheet to measure against: 99 for V is then not called too large, and
  // the range is given in words instead of numbers.
  const struct {
    std::string h, v;
    std::int64_t width, height;
    std::string detail;
  } cases[] = {
      {"0", "1", 32, 20, "H is 0: " + range32x20},
      {"three", "2", 32, 20, "H \"three\" is not an integer: " + range32x20},
      {"3 ", "x", 32, 20,
       "H \"3 \" is not an integer and V \"x\" is not an integer: " + range32x20},
      {"33", "1", 32, 20, "H is 33, more cells than the sheet's 32 pixels across: " + range32x20},
      {"1", "21", 32, 20, "V is 21, more cells than the sheet's 20 pixels down: " + range32x20},
      {"1", "-2", 32, 20, "V is -2, below 1: " + range32x20},
      {"x", "99", 0, 0,
       "H \"x\" is not an integer: H and V count cells, whole numbers from 1 up to the sheet's "
       "width and height"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrongParameterDetail(c.h, c.v, c.width, c.height), c.detail) << c.h << ", " << c.v;
  }
}

}  // namespace
}  // namespace velmora
