// Two exports into one folder at once run one after the other: the folder
// ends as one of their sets. Two threads, which an emulator may not host.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/core/dance_folder_fixture.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ReadText;

// Two exports of different sets into one folder at the same moment, again
// and again: each time the folder ends as one set, its names, picture and
// atlas agreeing.
TEST_F(DanceFolderTest, TwoExportsIntoOneFolderAtOnceDoNotMix) {
  if (std::thread::hardware_concurrency() < 2) {
    GTEST_SKIP() << "one processor: two exports cannot overlap";
  }
  BasePatternSheet second_sheet;
  second_sheet.LoadSheet(sheet_path_);
  const ExportInputs one = Inputs({"one 0 1 2 3 4 5 6 7"}, AtlasFormat::kJson);
  const ExportInputs three =
      Inputs({"a 0 1 2 3 4 5 6 7", "b 1 1 1 1 1 1 1 1", "c 2 2 2 2 2 2 2 2"}, AtlasFormat::kJson);
  for (int round = 0; round < 30; ++round) {
    std::thread other([&] {
      for (int i = 0; i < 3; ++i) ExportDance(three, second_sheet, [](const std::string&) {});
    });
    for (int i = 0; i < 3; ++i) Export(one);
    other.join();
    const std::string names = ReadText(folder_.File("dance.txt"));
    const std::size_t lines = names == "one\r\n" ? 1 : 3;
    if (lines == 3) {
      ASSERT_EQ(names, "a\r\nb\r\nc\r\n");
    }
    EXPECT_EQ(testing::OracleDecode(folder_.File("dance.png")).height, lines * 2)
        << "round " << round;
    const auto atlas = nlohmann::json::parse(ReadText(folder_.File("dance.json")));
    EXPECT_EQ(atlas["animations"].size(), lines) << "round " << round;
  }
}

}  // namespace
}  // namespace velmora
