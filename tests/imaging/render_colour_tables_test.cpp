// The fixed colour tables and the nearest-colour search.
#include <gtest/gtest.h>

#include "imaging/colour_tables.h"
#include "tests/support/pixel_grid.h"

namespace velmora {
namespace {

TEST(ColourTables, NearestColourTiesGoToTheLowerIndex) {
  struct Case {
    int depth;
    Rgb in;
    Rgb out;
  };
  const Case cases[] = {
      {1, {127, 128, 128}, {255, 255, 255}},
      {1, {127, 127, 127}, {0, 0, 0}},
      {4, {64, 0, 0}, {0, 0, 0}},             // black and maroon equally near
      {4, {160, 160, 160}, {128, 128, 128}},  // grey and silver equally near
      {4, {136, 136, 136}, {128, 128, 128}},
      {4, {250, 10, 240}, {255, 0, 255}},
      {8, {192, 192, 192}, {192, 192, 192}},  // the standard colours stay exact
      {8, {128, 0, 128}, {128, 0, 128}},
      {8, {10, 200, 100}, {0, 204, 102}},  // the colour cube
      {8, {100, 100, 100}, {102, 102, 102}},
      {8, {14, 16, 15}, {15, 15, 15}},  // the greys between the cube's levels
      {24, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reduce(TableForDepth(c.depth), c.in), c.out) << "depth " << c.depth;
  }
  const Rgb twins[] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(NearestIndex(twins, Rgb{1, 0, 0}), 0);
  EXPECT_EQ(NearestIndex(twins, Rgb{2, 0, 0}), 1);
}

TEST(ColourTables, HalftoneHasNoDuplicatesBeyondTheStandardColours) {
  const std::span<const Rgb> halftone = HalftoneTable();
  ASSERT_EQ(halftone.size(), 256u);
  EXPECT_TRUE(std::equal(Standard16Table().begin(), Standard16Table().end(), halftone.begin()));
  for (std::size_t i = 16; i < halftone.size(); ++i) {
    for (std::size_t j = 16; j < i; ++j) EXPECT_FALSE(halftone[i] == halftone[j]) << i << "," << j;
  }
}

}  // namespace
}  // namespace velmora
