// The test data travels with the repository: a clone with nothing beside it
// has every file the tests read, the PngSuite with its licence included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Whether `inner` names a place inside `outer`, both made absolute and normal.
bool LiesInside(const fs::path& inner, const fs::path& outer) {
  const fs::path a = fs::weakly_canonical(inner);
  const fs::path b = fs::weakly_canonical(outer);
  const auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

TEST(TestData, PngSuiteLiesInsideTheRepositoryWithItsLicence) {
  EXPECT_TRUE(LiesInside(VELMORA_PNGSUITE_DIR, VELMORA_SOURCE_DIR)) << VELMORA_PNGSUITE_DIR;
  EXPECT_TRUE(fs::is_regular_file(fs::path(VELMORA_PNGSUITE_DIR) / "PngSuite.LICENSE"));
  std::size_t pngs = 0;
  for (const std::string& name : testing::ListFolder(VELMORA_PNGSUITE_DIR)) {
    if (fs::path(name).extension() == ".png") ++pngs;
  }
  // The suite's good, broken and interlaced files, all of which the tests read.
  EXPECT_GE(pngs, 170u);
}

TEST(TestData, ExamplesLieInsideTheRepository) {
  EXPECT_TRUE(LiesInside(VELMORA_EXAMPLES_DIR, VELMORA_SOURCE_DIR)) << VELMORA_EXAMPLES_DIR;
}

}  // namespace
}  // namespace velmora
