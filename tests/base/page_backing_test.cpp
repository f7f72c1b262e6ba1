// A page tells whether it has its memory: not before its first write, and
// after it, so that rows in memory the process already holds are not backed
// again.
#include "base/page_backing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/zeroed_pages.h"

namespace velmora {
namespace {

TEST(PageBacking, AFreshPageIsNotBackedUntilWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows backs pages as they are written; the answer is always no";
#else
  // Above the largest block the heap serves itself: always a new mapping.
  constexpr std::size_t kSize = std::size_t{64} << 20;
  int error = 0;
  auto* block = static_cast<std::uint8_t*>(AllocateZeroedPages(kSize, true, error));
  ASSERT_NE(block, nullptr) << "error " << error;
  std::uint8_t* middle = block + kSize / 2;
  EXPECT_FALSE(PageIsBacked(middle));
  middle[0] = 1;
  EXPECT_TRUE(PageIsBacked(middle));
  EXPECT_FALSE(PageIsBacked(middle + (std::size_t{64} << 10))) << "a page further on";
  FreeZeroedPages(block);
#endif
}

}  // namespace
}  // namespace velmora
