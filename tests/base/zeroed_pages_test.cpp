// A block of zeroed pages reads zero everywhere, however it was had: fresh
// from the system, or the block an earlier use gave back and wrote all over;
// a range cleared in a block written before reads zero, and only it.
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

// ZeroPages clears exactly its range, whole pages and the parts at its ends,
// in blocks of the heap and of their own mapping; a block AllocatePages
// calls zeroed reads zero.
TEST(ZeroedPages, ZeroPagesClearsItsRangeAndNothingElse) {
  struct Case {
    std::size_t block, from, size;
  };
  const Case cases[] = {
      {64 * kKiB, 100, 50},             // within a page
      {64 * kKiB, 4000, 200},           // across one page boundary
      {64 * kKiB, 1, 64 * kKiB - 2},    // whole pages and both ends
      {4 * kMiB, 12345, 3 * kMiB},      // a block of its own mapping, where one is had
      {20 * kMiB, 0, 20 * kMiB},        // the whole of a large heap block
      {20 * kMiB, 7 * kMiB + 3, 4096},  // one page's worth, unaligned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes from " << c.from << " of " << c.block);
    int error = 0;
    bool zeroed = false;
    auto* block = static_cast<std::uint8_t*>(AllocatePages(c.block, false, zeroed, error));
    ASSERT_NE(block, nullptr) << "error " << error;
    if (zeroed) {
      EXPECT_TRUE(std::all_of(block, block + c.block, [](std::uint8_t b) { return b == 0; }));
    }
    std::memset(block, 0xA5, c.block);
    ZeroPages(block + c.from, c.size);
    const auto zero_at = [&](std::size_t i) { return i >= c.from && i < c.from + c.size; };
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < c.block; ++i) wrong += block[i] != (zero_at(i) ? 0 : 0xA5);
    EXPECT_EQ(wrong, 0u);
    FreeZeroedPages(block);
  }
  GiveBackKeptPages();
}

}  // namespace
}  // namespace velmora
