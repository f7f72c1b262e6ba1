// velmora-export end to end: real files in, exit code and output lines out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/file_errors.h"
#include "core/error_text.h"
#include "imaging/png_messages.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Runs the built programs as child processes on real files and compares exit code, output streams
// and folder contents with fixed text. Export hands its arguments to RunProgram, which turns the
// child's end into a ProgramRun. VelmoraExportTest writes a valid sheet and scenario before each
// test, and a test overwrites either one before it runs the program. The table-driven classes
// derive from that fixture and add only a parameter. The exit codes expected here are 0 for
// success, 1 for a file failure, 2 for usage, 3 for a wrong parameter, 4 for a syntax error, 5 for
// an empty scenario and 6 for no grid found.
struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program with its output going to files, and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  const testing::ProgramEnd end = testing::RunProgramToEnd(program, args);
  EXPECT_FALSE(end.timed_out) << program << " did not end in time";
  // A program that did not exit by itself is reported as -1, which no test expects, so a crash
  // cannot pass for an exit code.
  return {end.exited ? end.code : -1, end.out, end.err};
}

ProgramRun Export(const std::vector<std::string>& args) {
  return RunProgram(VELMORA_EXPORT_BINARY, args);
}

// Without a line feed, find gives npos and substr returns the whole text, so one unterminated line
// and empty text both work.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Only the first line of the usage text, so compare it through FirstLine; --help prints at least
// one more form below it.
constexpr char kUsage[] =
    "usage: velmora-export [--h TEXT] [--v TEXT] [--atlas FORMAT] SHEET SCENARIO FOLDER";

class VelmoraExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 32 x 16 RGBA sheet, opaque grey everywhere.
    std::vector<std::vector<std::uint8_t>> rows(16, std::vector<std::uint8_t>(32 * 4, 128));
    // Every channel byte is 128, alpha included, so no cell counts as empty and a plain export has
    // nothing to note. Tests that expect an empty standard error rely on this.
    testing::WriteBytes(sheet_, testing::MakePng(32, 16, 8, 6, rows));
    // Every index is 0, the one index that exists in the default 1 × 1 grid, so this scenario is
    // valid for any accepted H and V.
    WriteText(scenario_, "a 0 0 0 0 0 0 0 0\r\nb 0 0 0 0 0 0 0 0\r\n");
  }

  // Must stay above sheet_ and scenario_, whose initialisers call dir_.File. Output goes to the
  // separate out_, so its listing shows what the program wrote and not the inputs.
  TempDir dir_;
  TempDir out_;
  const std::string sheet_ = dir_.File("sheet.png");
  const std::string scenario_ = dir_.File("scenario.txt");
};

TEST_F(VelmoraExportTest, DonePrintsOnlyDone) {
  // All three runs write to the same folder, so each later one also replaces an earlier pair. The
  // picture decoded after the loop is that of the last run: 32 div 16 = 2 pixels a cell, times 8
  // frames a row, is 16. The order of the list therefore matters.
  for (const std::vector<std::string>& counts :
       {std::vector<std::string>{}, {"--h", "$10", "--v=2"}, {"--h=$10"}}) {
    std::vector<std::string> args = counts;
    args.insert(args.end(), {sheet_, scenario_, out_.path()});
    const ProgramRun run = Export(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "Done.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadText(out_.File("dance.txt")), "a\r\nb\r\n");
  }
  // --h $10 means 16 across: cells 2 pixels wide.
  EXPECT_EQ(testing::OracleDecode(out_.File("dance.png")).width, 16u);
}

TEST_F(VelmoraExportTest, DoneDetailsFollowOnStandardError) {
  // Line 2 is skipped, and 32 pixels across in 3 cells leave 2 columns in no cell.
  WriteText(scenario_, "a 0 0 0 0 0 0 0 0\r\n\r\nb 0 0 0 0 0 0 0 0\r\n");
  // Each cell is 32 div 3 = 10 pixels wide, so the grid ends after column 29. The expected text
  // also fixes the order of the notes: skipped lines first, then the pixels left over.
  const ProgramRun run = Export({"--h", "3", sheet_, scenario_, out_.path()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Done.\n");
  EXPECT_EQ(run.err,
            "line 2 was skipped: row 2 of dance.png is empty, and dance.txt lists the names of "
            "the other lines only\n"
            "pixels outside every cell are in no frame: 2 pixel columns at the right of the "
            "sheet\n");
}

// One refused run. The label becomes part of the test's name, so it has to be unique within the
// table and made of letters and digits.
struct ExitCase {
  const char* label;
  std::vector<std::string> options;
  std::string scenario;
  int exit_code;
  std::string first_line;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.label; }

// Takes SetUp and the paths from the plain fixture and GetParam from the interface, so TEST_F and
// TEST_P tests can share one setup.
class ExitCodeTest : public VelmoraExportTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCodeTest, FirstLineOnStandardErrorAndExitCode) {
  const ExitCase& c = GetParam();
  WriteText(scenario_, c.scenario);
  std::vector<std::string> args = c.options;
  // The paths follow the options, so a bare "extra" becomes a fourth positional argument, and an
  // option left without a value has the sheet path right after it.
  args.insert(args.end(), {sheet_, scenario_, out_.path()});
  const ProgramRun run = Export(args);
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FirstLine(run.err), c.first_line);
  // A refused run must leave neither a finished file nor a temporary one in the folder.
  EXPECT_TRUE(testing::ListFolder(out_.path()).empty());
}

// CountAboveWidth asks for 33 cells across 32 pixels. In CellOutside, H stays 1 and V is 2, so
// only indices 0 and 1 exist and 2 is refused. The usage rows have an empty scenario, which alone
// would give 5; their 2 shows that the command line is judged before the scenario.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ExitCodeTest,
    ::testing::Values(
        ExitCase{"WrongParameter", {"--h", "0"}, "a 0 0 0 0 0 0 0 0\r\n", 3, "wrong parameter."},
        ExitCase{"CountAboveWidth", {"--h=33"}, "a 0 0 0 0 0 0 0 0\r\n", 3, "wrong parameter."},
        ExitCase{"SyntaxError",
                 {},
                 "a 0 0 0 0 0 0 0 0\r\nb 0 0 x 0 0 0 0 0\r\n",
                 4,
                 "Script syntax error."},
        ExitCase{"CellOutside", {"--v", "2"}, "a 0 0 0 0 0 0 0 2\r\n", 4, "Script syntax error."},
        ExitCase{"EmptyScenario", {}, "", 5, "The scenario is empty."},
        ExitCase{"BadOption", {"--x", "1"}, "", 2, kUsage},
        ExitCase{"OptionWithoutValue", {"--h"}, "", 2, kUsage},
        ExitCase{"ExtraArgument", {"extra"}, "", 2, kUsage},
        ExitCase{"UnknownAtlasFormat", {"--atlas", "xml"}, "", 2, kUsage},
        ExitCase{"AtlasWithoutValue", {"--atlas"}, "", 2, kUsage},
        ExitCase{"NoAtlasAfterSyntaxError",
                 {"--atlas=json"},
                 "a 0 0 x 0 0 0 0 0\r\n",
                 4,
                 "Script syntax error."}),
    [](const auto& info) { return info.param.label; });

TEST_F(VelmoraExportTest, SyntaxErrorHintNamesLineAndToken) {
  WriteText(scenario_, "a 0 0 0 0 0 0 0 0\r\n\r\nb 0 0 0 0 0 0 oops 0\r\n");
  const ProgramRun run = Export({sheet_, scenario_, out_.path()});
  ASSERT_EQ(run.exit_code, 4);
  // Everything after the first line. Without a line feed, npos + 1 wraps to 0 and the whole text
  // is searched.
  const std::string hint = run.err.substr(run.err.find('\n') + 1);
  EXPECT_NE(hint.find("line 3"), std::string::npos) << hint;
  EXPECT_NE(hint.find("oops"), std::string::npos) << hint;
}

// Here out and err are the complete streams of the --check run given no folder; the two later runs
// of the same case are held only to exit_code.
struct CheckCase {
  const char* label;
  std::vector<std::string> options;
  std::string scenario;
  int exit_code;
  std::string out;
  std::string err;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

class CheckTest : public VelmoraExportTest, public ::testing::WithParamInterface<CheckCase> {};

// A std::string rather than a char array, so that the table below can join it to literals with +.
const std::string kNotInteger =
    " is not an integer (write it in decimal, such as 12, or hexadecimal, such as $1F)";
// Tied to the sheet that SetUp writes: a change of its size has to be repeated here.
const std::string kRange32x16 =
    "H and V count cells, H from 1 to 32 and V from 1 to 16 for this sheet of 32 × 16 pixels";

// --check prints each editor line as the export reads it, writes nothing
// (a FOLDER given is left alone), and ends with the export's own exit code
// and message.
TEST_P(CheckTest, PrintsEachLineAndExitsAsTheExportWould) {
  const CheckCase& c = GetParam();
  WriteText(scenario_, c.scenario);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--check", sheet_, scenario_});
  const ProgramRun run = Export(args);
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);

  // With a folder given, the check must still write nothing. The listing has to come before the
  // real export below, which does fill the folder in the Done case.
  args.push_back(out_.path());
  EXPECT_EQ(Export(args).exit_code, c.exit_code);
  EXPECT_TRUE(testing::ListFolder(out_.path()).empty());
  // Turns the same arguments into a real export. The find cannot miss, since "--check" was
  // inserted above; erasing end() would be undefined.
  args.erase(std::find(args.begin(), args.end(), "--check"));
  EXPECT_EQ(Export(args).exit_code, c.exit_code) << "the export itself";
}

// In Done, a line with too few numbers is skipped like a blank one, and the quotes around a name
// are dropped. In SyntaxErrors, 4 × 2 cells give indices 0 to 7, so $9 is outside; standard output
// lists both bad lines while standard error names only the first. In WrongParameter the lines are
// still read, yet the bad count decides the exit code: 3, not 4. With no valid grid, index 1 on
// its first line passes as ok.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CheckTest,
    ::testing::Values(
        CheckCase{"Done",
                  {"--h", "4", "--v=2"},
                  "a 0 1 2 3 4 5 6 7\r\n\r\n\"big jump\" 7 6 5 4 3 2 1 0\r\nc 1 2\r\n",
                  0,
                  "1: ok a\n2: skipped\n3: ok big jump\n4: skipped\n",
                  ""},
        CheckCase{"SyntaxErrors",
                  {"--h", "4", "--v", "2"},
                  "a 0 0 0 0 0 0 0 0\r\nb 0 0 x 0 0 0 0 0\r\nc 0 0 0 0 0 0 0 $9\r\n",
                  4,
                  "1: ok a\n2: error: frame index \"x\"" + kNotInteger +
                      "\n3: error: frame index $9 (9) names a cell outside the 4 × 2 grid (frame "
                      "indices 0 to 7)\n",
                  "Script syntax error.\nline 2: frame index \"x\"" + kNotInteger + "\n"},
        CheckCase{"DefaultCountsOneCell",
                  {},
                  "dance 0 1 2 3 0 1 2 3\r\n",
                  4,
                  "1: error: frame index 1 names a cell outside the 1 × 1 grid (frame index 0 "
                  "only)\n",
                  "Script syntax error.\nline 1: frame index 1 names a cell outside the 1 × 1 "
                  "grid (frame index 0 only)\n"},
        CheckCase{"WrongParameter",
                  {"--h", "33"},
                  "a 0 1 0 0 0 0 0 0\r\nb 0 0 x 0 0 0 0 0\r\n",
                  3,
                  "1: ok a\n2: error: frame index \"x\"" + kNotInteger + "\n",
                  "wrong parameter.\nH is 33, more cells than the sheet's 32 pixels across: " +
                      kRange32x16 + "\n"},
        CheckCase{"EmptyScenario", {}, "", 5, "", "The scenario is empty.\n"}),
    [](const auto& info) { return info.param.label; });

TEST_F(VelmoraExportTest, CheckOfAFileThatCannotBeReadExitsWithOne) {
  const std::string missing = dir_.File("missing.txt");
  const ProgramRun run = Export({"--check", sheet_, missing});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  // The expected text is built with the message functions and the real path, because the temporary
  // folder's name is not fixed.
  EXPECT_EQ(run.err, ApplyFullStopRule(OpenFailureText(missing, ENOENT)) + "\n");
  // One positional argument too few and one too many: --check takes a sheet, a scenario and at
  // most one folder.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", sheet_}, {"--check", sheet_, scenario_, "a", "b"}}) {
    EXPECT_EQ(Export(args).exit_code, 2);
  }
}

TEST_F(VelmoraExportTest, MissingArgumentsGiveUsage) {
  // Zero, one and two of the three required arguments.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {sheet_}, {sheet_, scenario_}}) {
    const ProgramRun run = Export(args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(FirstLine(run.err), kUsage);
    EXPECT_EQ(run.out, "");
  }
  // Asked for, the usage is a result: it goes to standard output with exit code 0. After a mistake
  // the same first line goes to standard error with 2.
  const ProgramRun help = Export({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(FirstLine(help.out), kUsage);
  // The line feeds at both ends pin a complete line, and the seven spaces align it under the text
  // after "usage: ".
  EXPECT_NE(help.out.find("\n       velmora-export --check [--h TEXT] [--v TEXT] SHEET SCENARIO\n"),
            std::string::npos);
  EXPECT_EQ(help.err, "");
}

TEST_F(VelmoraExportTest, VersionIsTheProjectVersion) {
  const ProgramRun run = Export({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  // The number comes from a macro, so a new version needs no edit here. The std::string in front
  // makes the + a string concatenation.
  EXPECT_EQ(run.out, std::string("velmora-export ") + VELMORA_PROJECT_VERSION + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(VelmoraExportTest, AtlasBesideThePair) {
  // Covers both ways of writing the option, as two arguments and joined by '='.
  const struct {
    std::vector<std::string> option;
    std::string file;
    std::string starts_with;
  } cases[] = {{{"--atlas", "json"}, "dance.json", "{"},
               {{"--atlas=godot"}, "dance.tres", "[gd_resource type=\"SpriteFrames\""}};
  for (const auto& c : cases) {
    // A fresh folder for each format; in a shared one, the first atlas would appear in the second
    // listing.
    TempDir out;
    std::vector<std::string> args = c.option;
    args.insert(args.end(), {sheet_, scenario_, out.path()});
    const ProgramRun run = Export(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "Done.\n");
    std::vector<std::string> files{c.file, "dance.png", "dance.txt"};
    // The atlas name has no fixed place in the order: dance.json sorts before dance.png, but
    // dance.tres falls between dance.png and dance.txt.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(testing::ListFolder(out.path()), files);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // file begins with this text.
    EXPECT_EQ(ReadText(out.File(c.file)).rfind(c.starts_with, 0), 0u) << c.file;
  }
}

TEST_F(VelmoraExportTest, AnAtlasThatCannotBeWrittenLeavesThePairUnwritten) {
  const std::string atlas = out_.File("dance.json");
  // A directory under the atlas's name blocks the file for any user, whereas permission bits would
  // not stop root.
  std::filesystem::create_directory(atlas);
  const ProgramRun run = Export({"--atlas", "json", sheet_, scenario_, out_.path()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");  // no "Done."
  EXPECT_EQ(FirstLine(run.err), CreateFailureText(atlas, EISDIR) + ".");
  // Only the directory made above remains: no picture, no name list and no temporary file.
  EXPECT_EQ(testing::ListFolder(out_.path()), (std::vector<std::string>{"dance.json"}));
}

// An empty FOLDER is a slip of the command line, not the current folder.
TEST_F(VelmoraExportTest, AnEmptyFolderIsAUsageError) {
  TempDir current;
  // Calls RunProgramToEnd directly because Export has no way to pass the extra folder. That folder
  // starts empty, so the last check would reveal files written there.
  const testing::ProgramEnd run =
      testing::RunProgramToEnd(VELMORA_EXPORT_BINARY, {sheet_, scenario_, ""}, current.path());
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(FirstLine(run.err), kUsage);
  EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), "velmora-export: FOLDER is empty\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(testing::ListFolder(current.path()).empty());
}

TEST_F(VelmoraExportTest, FailuresShowTheErrorBoxTextWithItsFullStop) {
  const std::string missing = dir_.File("missing.png");
  const std::string not_png = dir_.File("not.png");
  WriteText(not_png, "hello");
  // Its parent "no" does not exist either, so creating a file inside must fail with ENOENT.
  const std::string no_folder = dir_.File("no/such");
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  // Each case spoils one argument and keeps the others valid, so the message can only come from
  // that one. The last case expects dance.txt in the message, which makes it the first file whose
  // creation is reported as failed.
  const Case cases[] = {
      {{missing, scenario_, out_.path()}, ApplyFullStopRule(OpenFailureText(missing, ENOENT))},
      {{not_png, scenario_, out_.path()}, png_messages::kInvalidSignature},
      {{sheet_, dir_.File("none.txt"), out_.path()},
       ApplyFullStopRule(OpenFailureText(dir_.File("none.txt"), ENOENT))},
      {{sheet_, scenario_, no_folder}, CreateFailureText(no_folder + "/dance.txt", ENOENT) + "."},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Export(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(FirstLine(run.err), c.first_line);
    EXPECT_EQ(run.out, "");
  }
  // The first three cases name out_ as their folder, so this shows that a failed input leaves
  // nothing behind.
  EXPECT_TRUE(testing::ListFolder(out_.path()).empty());
}

TEST(Examples, TheExampleSheetExports) {
  TempDir out;
  const std::string examples = VELMORA_EXAMPLES_DIR;
  const ProgramRun run = Export({"--h", "4", "--v", "2", examples + "/dancer.png",
                                 examples + "/dancer-scenario.txt", out.path()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "Done.\n");
  EXPECT_EQ(ReadText(out.File("dance.txt")), "stand\r\ndance\r\njump\r\nbig finish\r\n");
  const testing::OracleImage dance = testing::OracleDecode(out.File("dance.png"));
  // A row holds 8 frames of 32 pixels, and each of the four scenario lines adds a row of 48, which
  // makes 256 × 192.
  EXPECT_EQ(dance.width, 8u * 32);
  EXPECT_EQ(dance.height, 4u * 48);
}

TEST(Examples, TheCommittedSheetIsWhatItsProgramDraws) {
  TempDir out;
  const ProgramRun run = RunProgram(VELMORA_MAKE_EXAMPLE_SHEET_BINARY, {out.File("dancer.png")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Both files are decoded and compared as pixels, so a difference in compression alone does not
  // fail the test.
  const testing::OracleImage drawn = testing::OracleDecode(out.File("dancer.png"));
  const testing::OracleImage committed =
      testing::OracleDecode(std::string(VELMORA_EXAMPLES_DIR) + "/dancer.png");
  // Colour type 6 is RGBA in PNG. The decoded pixels alone would not show how the file stores
  // them.
  EXPECT_EQ(committed.colour_type, 6);
  EXPECT_EQ(drawn.width, committed.width);
  EXPECT_EQ(drawn.height, committed.height);
  // A bare comparison, so a failure does not print two whole pixel buffers.
  EXPECT_TRUE(drawn.rgba == committed.rgba);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Closes every "wrong parameter" detail about spacing, once per message even when two values are
// at fault.
const std::string kSpacingTail =
    " (the offset and gap are pixels from 0 up, and the cells must be at least 1 pixel after "
    "them)";

// What err holds depends on exit_code: for 2 it is the text after the usage line, otherwise the
// whole of standard error.
struct SpacingCase {
  const char* label;
  std::vector<std::string> options;
  int exit_code;
  std::string err;
};

class SpacingTest : public VelmoraExportTest, public ::testing::WithParamInterface<SpacingCase> {};

// The 32 × 16 sheet cut with an offset and a gap, or refused with the value
// at fault and the largest that fits.
TEST_P(SpacingTest, ExitCodeAndDetail) {
  const SpacingCase& c = GetParam();
  // Each case runs as an export and as a check, which must agree on exit code and message.
  // Standard output is not compared, since the two print different things there.
  for (const bool check : {false, true}) {
    std::vector<std::string> args = c.options;
    if (check) args.push_back("--check");
    args.insert(args.end(), {sheet_, scenario_});
    if (!check) args.push_back(out_.path());
    const ProgramRun run = Export(args);
    EXPECT_EQ(run.exit_code, c.exit_code) << (check ? "--check" : "export");
    if (c.exit_code == 2) {
      EXPECT_EQ(FirstLine(run.err), kUsage);
      EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), c.err);
    } else {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

// Fits uses the sheet up exactly: (32 − 1 − 3) div 4 = 7 across and (16 − 1 − 1) div 2 = 7 down,
// so no leftover note appears. A gap of 10 takes 3 · 10 = 30 columns and leaves 2 for 4 cells; 9
// leaves 5, enough for one pixel each. An offset of 30 also leaves 2, while 28 leaves 4. In
// OffsetTooLarge both axes fail and share one message, joined by a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Values, SpacingTest,
    ::testing::Values(
        SpacingCase{"Fits", {"--h", "4", "--v", "2", "--offset", "1,1", "--gap=1,1"}, 0, ""},
        SpacingCase{"NegativeOffset",
                    {"--offset", "-1,0"},
                    3,
                    "wrong parameter.\noffset x is -1, below 0" + kSpacingTail + "\n"},
        SpacingCase{"NegativeGap",
                    {"--v", "2", "--gap", "0,-3"},
                    3,
                    "wrong parameter.\ngap y is -3, below 0" + kSpacingTail + "\n"},
        SpacingCase{"GapTooWide",
                    {"--h", "4", "--gap", "10,0"},
                    3,
                    "wrong parameter.\ngap x is 10, which leaves no pixel for a cell: the "
                    "largest that fits H = 4 and offset x 0 is 9" +
                        kSpacingTail + "\n"},
        SpacingCase{"OffsetTooLarge",
                    {"--h", "4", "--offset", "30,16"},
                    3,
                    "wrong parameter.\noffset x is 30, which leaves no pixel for a cell: the "
                    "largest that fits H = 4 and gap x 0 is 28; offset y is 16, which leaves no "
                    "pixel for a cell: the largest that fits V = 1 and gap y 0 is 15" +
                        kSpacingTail + "\n"},
        SpacingCase{"NotAPair",
                    {"--offset", "1"},
                    2,
                    "velmora-export: --offset takes X,Y (two whole numbers of pixels, such as "
                    "2,2), not \"1\"\n"}),
    [](const auto& info) { return info.param.label; });

TEST_F(VelmoraExportTest, OffsetAndGapCutTheCells) {
  const ProgramRun run = Export(
      {"--h", "4", "--v", "2", "--offset", "1,1", "--gap", "2,2", sheet_, scenario_, out_.path()});
  // Standard error is shown on failure but not compared: the grid covers 31 of 32 columns and 15
  // of 16 rows, so a leftover note is due.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // (32 − 1 − 3 · 2) div 4 = 6 and (16 − 1 − 2) div 2 = 6: eight slots of 6.
  const testing::OracleImage dance = testing::OracleDecode(out_.File("dance.png"));
  EXPECT_EQ(dance.width, 48u);
  // Two scenario lines of 6 pixels each.
  EXPECT_EQ(dance.height, 12u);
}

// A sheet of 3 × 2 sprites with a margin of 1 and gaps of 2, one cell empty.
std::vector<std::vector<std::uint8_t>> SpacedSheetRows() {
  // One character is one pixel, 15 across and 10 down; MakePng is called with those numbers, so
  // they must change together. Sprites start at columns 1, 6 and 11 and at rows 1 and 6. The last
  // cell, index 5, is left blank.
  const std::vector<std::string> drawn = {"...............", ".###..###..###.", ".###..###..###.",
                                          ".###..###..###.", "...............", "...............",
                                          ".###..###......", ".###..###......", ".###..###......",
                                          "..............."};
  std::vector<std::vector<std::uint8_t>> rows;
  for (const std::string& line : drawn) {
    // The reference holds only until the next emplace_back may move the rows, so it is taken anew
    // for each line.
    std::vector<std::uint8_t>& row = rows.emplace_back();
    for (const char c : line)
      row.insert(row.end(), {200, 30, 30, std::uint8_t(c == '#' ? 255 : 0)});
  }
  return rows;
}

TEST_F(VelmoraExportTest, DetectGridPrintsTheOptions) {
  testing::WriteBytes(sheet_, testing::MakePng(15, 10, 8, 6, SpacedSheetRows()));
  ProgramRun run = Export({"--detect-grid", sheet_});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The line is written as export options, and the empty-cell test below cuts the same sheet with
  // these values.
  EXPECT_EQ(run.out, "--h 3 --v 2 --offset 1,1 --gap 2,2\n");
  EXPECT_EQ(run.err, "");

  // Every byte is 0, alpha included, so nothing is visible and no grid can be inferred.
  std::vector<std::vector<std::uint8_t>> clear(4, std::vector<std::uint8_t>(4 * 4, 0));
  testing::WriteBytes(sheet_, testing::MakePng(4, 4, 8, 6, clear));
  run = Export({"--detect-grid", sheet_});
  EXPECT_EQ(run.exit_code, 6);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "No grid found: the sheet has no visible pixel to tell its cells by.\n");
  // Exactly one sheet is accepted: none and an additional scenario are both usage errors.
  EXPECT_EQ(Export({"--detect-grid"}).exit_code, 2);
  EXPECT_EQ(Export({"--detect-grid", sheet_, scenario_}).exit_code, 2);
}

// A line that uses an empty cell is still exported; the check notes it and
// "Done." is followed by a line that names it.
TEST_F(VelmoraExportTest, EmptyCellsAreNoted) {
  testing::WriteBytes(sheet_, testing::MakePng(15, 10, 8, 6, SpacedSheetRows()));
  // With 3 columns, index 5 is row 1, column 2, the blank cell. The second line uses only cell 0
  // and must get no note.
  WriteText(scenario_, "walk 0 1 2 3 4 5 0 1\r\nstand 0 0 0 0 0 0 0 0\r\n");
  const std::vector<std::string> grid = {"--h", "3", "--v", "2", "--offset", "1,1", "--gap", "2,2"};
  std::vector<std::string> args = grid;
  args.insert(args.end(), {"--check", sheet_, scenario_});
  ProgramRun run = Export(args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "1: ok walk (frame 5 is an empty cell)\n2: ok stand\n");
  EXPECT_EQ(run.err, "");

  // Assigned afresh, so that neither --check nor the paths of the first run carry over.
  args = grid;
  args.insert(args.end(), {sheet_, scenario_, out_.path()});
  run = Export(args);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Done.\n");
  // The grid leaves a strip at the right and the bottom, which "Done." notes first.
  EXPECT_EQ(run.err,
            "pixels outside every cell are in no frame: 1 pixel column at the right and 1 pixel "
            "row at the bottom of the sheet\n"
            "line 1 (walk): frame 5 is an empty cell, exported as a transparent frame\n");
  // Eight frames of 3 pixels: the empty cell keeps its place in the row.
  EXPECT_EQ(testing::OracleDecode(out_.File("dance.png")).width, 24u);
}

}  // namespace
}  // namespace velmora
