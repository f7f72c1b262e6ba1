// velmora-export on every PngSuite file and on crafted hostile sheets and
// scenarios: the program always ends by itself with an exit code and a first
// line that says why, and an export folder is either given a fresh, readable
// pair or left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_text.h"
#include "imaging/png_messages.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/pngsuite.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ListFolder;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

testing::ProgramEnd RunExport(const std::vector<std::string>& args) {
  const testing::ProgramEnd end = testing::RunProgramToEnd(VELMORA_EXPORT_BINARY, args);
  EXPECT_FALSE(end.timed_out) << "velmora-export did not end in time";
  return end;
}

// The first line of the program's own output, past any sanitizer warnings.
std::string FirstOwnLine(const std::string& err) {
  std::size_t at = 0;
  while (err.compare(at, 2, "==") == 0 && err.find('\n', at) != std::string::npos) {
    at = err.find('\n', at) + 1;
  }
  return err.substr(at, err.find('\n', at) - at);
}

const std::string kEarlierNames = "earlier\r\n";

class HostileCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(scenario_, "a 0 0 0 0 0 0 0 0\r\n");
    WriteText(out_.File("dance.txt"), kEarlierNames);
    WriteText(out_.File("dance.png"), "earlier picture");
  }
  void ExpectEarlierPair(const std::string& what) const {
    EXPECT_EQ(ListFolder(out_.path()), (std::vector<std::string>{"dance.png", "dance.txt"}))
        << what;
    EXPECT_EQ(ReadText(out_.File("dance.txt")), kEarlierNames) << what;
    EXPECT_EQ(ReadText(out_.File("dance.png")), "earlier picture") << what;
  }

  TempDir dir_;
  TempDir out_;
  const std::string scenario_ = dir_.File("scenario.txt");
};

// Every file of the suite, good or corrupt, as the sheet, cut into one cell.
class EveryPngSuiteFile : public HostileCliTest,
                          public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryPngSuiteFile, EndsWithAFreshPairOrItsText) {
  const std::string file = testing::PngSuiteFile(GetParam());
  const testing::ProgramEnd run = RunExport({file, scenario_, out_.path()});
  ASSERT_TRUE(run.exited) << "ended by a signal";
  if (testing::IsBrokenSuiteFile(GetParam())) {
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(FirstOwnLine(run.err), "");
    ExpectEarlierPair(GetParam());
    return;
  }
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadText(out_.File("dance.txt")), "a\r\n");
  const testing::OracleImage sheet = testing::OracleDecode(file);
  const testing::OracleImage dance = testing::OracleDecode(out_.File("dance.png"));
  EXPECT_EQ(dance.width, 8 * sheet.width);
  EXPECT_EQ(dance.height, sheet.height);
}

INSTANTIATE_TEST_SUITE_P(PngSuite, EveryPngSuiteFile, ::testing::ValuesIn(testing::PngSuiteNames()),
                         testing::PngSuiteRowName);

// Crafted sheets that ask for far more than they hold.
TEST_F(HostileCliTest, HostileSheetsEndWithTheirText) {
  namespace msg = png_messages;
  const struct {
    const char* label;
    testing::PngBuilder file;
    std::string first_line;
  } cases[] = {
      {"largest size, two rows",
       testing::PngBuilder()
           .Signature()
           .Ihdr(65535, 65535, 8, 6)
           .Idat(std::vector<std::uint8_t>(2 * (4 * 65535 + 1), 0))
           .Iend(),
       msg::kMissingImageParts},
      {"beyond the largest size",
       testing::PngBuilder().Signature().Ihdr(65536, 1, 8, 6).Idat({0, 0, 0, 0, 0}).Iend(),
       msg::kSizeExceeded},
      {"image data of 64 MB for one pixel",
       testing::PngBuilder()
           .Signature()
           .Ihdr(1, 1, 8, 0)
           .Idat(std::vector<std::uint8_t>(64u << 20, 0), 9)
           .Iend(),
       ""},
  };
  // Every case is checked and reported, each on the earlier pair.
  for (const auto& c : cases) {
    SetUp();
    const std::string sheet = dir_.File("hostile.png");
    c.file.Save(sheet);
    const testing::ProgramEnd run = RunExport({sheet, scenario_, out_.path()});
    if (!run.exited) {
      ADD_FAILURE() << c.label << ": ended by signal " << run.signal;
      continue;
    }
    if (c.first_line.empty()) {  // loads: a 1 x 1 black sheet
      EXPECT_EQ(run.code, 0) << c.label << ": " << run.err;
      EXPECT_EQ(ReadText(out_.File("dance.txt")), "a\r\n") << c.label;
      continue;
    }
    EXPECT_EQ(run.code, 1) << c.label;
    // A machine (or a sanitizer) that refuses the rows says it has no memory.
    const std::string line = FirstOwnLine(run.err);
    const std::string shown = ApplyFullStopRule(c.first_line);
    EXPECT_TRUE(line == shown.substr(0, shown.find('\r')) ||
                line == ApplyFullStopRule(msg::kOutOfMemory))
        << c.label << ": " << run.err;
    ExpectEarlierPair(c.label);
  }
}

// A scenario file of binary noise with zero bytes and lines of 100 kB: the
// editor lines are cut at their limit, nothing is a scenario line, and the
// export writes an empty name list and a wholly transparent picture.
TEST_F(HostileCliTest, NoiseScenarioGivesAnEmptyNameList) {
  std::string noise;
  for (int i = 0; i < 20; ++i) noise += std::string(100'000, static_cast<char>(0x80 + i)) + "\n";
  noise += std::string("\0tail 0 0 0 0 0 0 0 0\r\n", 23);
  WriteText(scenario_, noise);
  std::vector<std::vector<std::uint8_t>> rows(4, std::vector<std::uint8_t>(4 * 4, 200));
  testing::WriteBytes(dir_.File("sheet.png"), testing::MakePng(4, 4, 8, 6, rows));
  const testing::ProgramEnd run = RunExport({dir_.File("sheet.png"), scenario_, out_.path()});
  ASSERT_TRUE(run.exited);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(ReadText(out_.File("dance.txt")), "");
  const testing::OracleImage dance = testing::OracleDecode(out_.File("dance.png"));
  EXPECT_EQ(dance.width, 32u);
  for (std::size_t i = 3; i < dance.rgba.size(); i += 4) ASSERT_EQ(dance.rgba[i], 0);
}

}  // namespace
}  // namespace velmora
