// The check and the export agree: on random sheets, counts and scenarios the
// check foretells the export's end, detail included, and the names it reads
// as scenario lines are the names dance.txt receives.
#include "core/dance_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "core/dance_export.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;

// A sheet of that size and colour type (6 RGBA, 4 grey with alpha, 2 RGB with
// a key colour), its pixels drawn from `random`.
void MakeSheet(BasePatternSheet& sheet, const std::string& path, int colour_type,
               std::int32_t width, std::int32_t height, std::mt19937& random) {
  TPNGObject png;
  png.MakeBlank(colour_type, 8, width, height);
  const int samples = colour_type == 4 ? 1 : 3;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* colour = png.ColourRow(y);
    for (std::int32_t x = 0; x < width * samples; ++x) colour[x] = std::uint8_t(random() % 4 * 85);
    if (std::uint8_t* alpha = png.AlphaRow(y)) {
      for (std::int32_t x = 0; x < width; ++x) alpha[x] = std::uint8_t(random());
    }
  }
  png.SavePngFile(path);
  sheet.LoadSheet(path);
}

template <std::size_t N>
std::string Pick(std::mt19937& random, const char* const (&pool)[N]) {
  return pool[random() % N];
}

std::string RandomToken(std::mt19937& random) {
  static const char* const kSmall[] = {"0", "1", "2", "3"};
  if (random() % 4 != 0) return Pick(random, kSmall);
  static const char* const kIndices[] = {"0",  "1",   "2",  "3",  "5",     "7",   "8",
                                         "11", "15",  "16", "-1", "-4",    "$A",  "0x3",
                                         "+2", "100", "x1", "7x", "\"4\"", "1.5", "2147483648"};
  return Pick(random, kIndices);
}

std::string RandomLine(std::mt19937& random) {
  static const char* const kNames[] = {"walk", "\"big jump\"", "\"\"", "12", "caf\xc3\xa9"};
  if (random() % 8 == 0) return "";
  // Mostly nine tokens, else eight or ten.
  const std::size_t count = random() % 4 != 0 ? 9 : (random() % 2 != 0 ? 8 : 10);
  std::string line = Pick(random, kNames);
  for (std::size_t i = 1; i < count; ++i) {
    line += random() % 5 == 0 ? "\t" : " ";
    line += RandomToken(random);
  }
  return line;
}

// The names of the lines the check reads as scenario lines, as dance.txt holds them.
std::string NamesOf(const DanceCheck& check) {
  std::string names;
  for (const LineReading& reading : check.lines) {
    if (reading.kind == LineReading::Kind::kScenarioLine) names += reading.Name() + "\r\n";
  }
  return names;
}

TEST(DanceCheck, ForetellsTheExportOnRandomScenarios) {
  std::mt19937 random(11);
  static const char* const kCounts[] = {"1", "2", "3", "4", "$2"};
  static const char* const kWrongCounts[] = {"0", "x", "-1", "17", "4 "};
  auto count_text = [&random] {
    return random() % 8 != 0 ? Pick(random, kCounts) : Pick(random, kWrongCounts);
  };
  static const int kColourTypes[] = {6, 4, 2};
  TempDir sheets;
  int outcomes[4] = {};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    BasePatternSheet sheet;
    MakeSheet(sheet, sheets.File("sheet.png"), kColourTypes[random() % 3],
              std::int32_t(1 + random() % 16), std::int32_t(1 + random() % 16), random);
    ExportInputs inputs;
    inputs.count_h_text = count_text();
    inputs.count_v_text = count_text();
    const std::size_t line_count = random() % 6;
    for (std::size_t l = 0; l < line_count; ++l) inputs.editor_lines.push_back(RandomLine(random));
    TempDir folder;
    inputs.folder = folder.path();

    const DanceCheck check = CheckDance(inputs, sheet);
    std::string shown;
    const ExportOutcome outcome =
        ExportDance(inputs, sheet, [&shown](const std::string& text) { shown = text; });
    ASSERT_EQ(check.outcome.kind, outcome.kind);
    EXPECT_EQ(check.outcome.line, outcome.line);
    EXPECT_EQ(check.outcome.token, outcome.token);
    EXPECT_EQ(check.outcome.cell_outside, outcome.cell_outside);
    EXPECT_EQ(check.outcome.detail, outcome.detail);
    EXPECT_EQ(MessageOf(outcome.kind), shown);
    ++outcomes[int(outcome.kind)];
    if (outcome.kind == ExportOutcome::Kind::kScenarioEmpty) continue;
    ASSERT_EQ(check.lines.size(), inputs.editor_lines.size());
    if (outcome.kind == ExportOutcome::Kind::kDone) {
      EXPECT_EQ(testing::ReadText(folder.File("dance.txt")), NamesOf(check));
    } else {
      EXPECT_TRUE(testing::ListFolder(folder.path()).empty());
    }
    // The export stops at the first line the check reads as a syntax error
    // (with counts it cannot use it stops before the lines).
    if (outcome.kind == ExportOutcome::Kind::kWrongParameter) continue;
    for (std::size_t l = 0; l < check.lines.size(); ++l) {
      if (check.lines[l].kind != LineReading::Kind::kSyntaxError) continue;
      EXPECT_EQ(outcome.line, int(l));
      break;
    }
  }
  // Every end was met often enough to mean something.
  for (int kind = 0; kind < 4; ++kind) EXPECT_GT(outcomes[kind], 20) << "outcome " << kind;
}

TEST(DanceCheck, ThrowsWhatTheExportThrowsWithoutASheet) {
  BasePatternSheet empty;
  ExportInputs inputs;
  inputs.count_h_text = "1";
  inputs.count_v_text = "1";
  inputs.editor_lines = {"a 0 0 0 0 0 0 0 0"};
  try {
    CheckDance(inputs, empty);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Text(), png_messages::kNoValidHeader);
  }
  // The counts are read first, and the lines are still read for their tokens.
  inputs.count_h_text = "0";
  const DanceCheck check = CheckDance(inputs, empty);
  EXPECT_EQ(check.outcome.kind, ExportOutcome::Kind::kWrongParameter);
  EXPECT_FALSE(check.bounds.has_value());
  ASSERT_EQ(check.lines.size(), 1u);
  EXPECT_EQ(check.lines[0].kind, LineReading::Kind::kScenarioLine);
}

}  // namespace
}  // namespace velmora
