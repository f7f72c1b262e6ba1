// A block of zeroed pages reads zero everywhere, however it was had: fresh
// from the system, or the block an earlier use gave back and wrote all over.
#include "base/zeroed_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velmora {
namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

TEST(ZeroedPages, ABlockAskedForAfterAnotherIsGivenBackReadsZero) {
  struct Case {
    std::size_t first, second;  // sizes of the block written and given back, then the next
    bool scattered;
  };
  // Sizes on either side of a huge page and of the part kept, equal and not.
  const Case cases[] = {
      {4 * kMiB, 4 * kMiB, false},          {4 * kMiB, 3 * kMiB, false},
      {3 * kMiB, 4 * kMiB, false},          {2 * kMiB, 2 * kMiB - kKiB, false},
      {600 * kKiB, 512 * kKiB, false},      {6 * kMiB + 100, 5 * kMiB + 7, false},
      {40 * kMiB, 40 * kMiB, false},        {4 * kMiB, 4 * kMiB, true},
      {16 * kMiB + 1, 9 * kMiB + 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.first << " then " << c.second << (c.scattered ? ", scattered" : ""));
    int error = 0;
    auto* first = static_cast<std::uint8_t*>(AllocateZeroedPages(c.first, c.scattered, error));
    ASSERT_NE(first, nullptr) << "error " << error;
    std::memset(first, 0xA5, c.first);
    FreeZeroedPages(first);
    auto* second = static_cast<std::uint8_t*>(AllocateZeroedPages(c.second, c.scattered, error));
    ASSERT_NE(second, nullptr) << "error " << error;
    EXPECT_TRUE(std::all_of(second, second + c.second, [](std::uint8_t b) { return b == 0; }));
    // Written to its last byte, and given back for the next case.
    second[c.second - 1] = 1;
    FreeZeroedPages(second);
  }
  GiveBackKeptPages();
}

}  // namespace
}  // namespace velmora
