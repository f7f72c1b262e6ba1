// Huge pages are asked for only while the system holds enough free memory in
// blocks of a huge page or more; that figure is read from /proc/buddyinfo.
#include "base/huge_page_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHuge = std::size_t{2} << 20;  // 2^9 pages

struct RoomCase {
  const char* what;
  std::string buddyinfo;
  // The sum expected in bytes. Free memory in smaller blocks adds nothing to it, however much
  // there is.
  std::uint64_t free_bytes;
};

// The counts after a zone's name go up by order, the one at place k counting blocks of 2^k pages.
// With these sizes counting starts at the tenth number, order 9, where a block adds one kHuge, and
// an order 10 block adds two. In the first case 51 and 48 give 51 + 96 = 147 huge pages, and the
// 107 blocks of order 8 are left out.
TEST(HugePageRoom, CountsOnlyBlocksOfAHugePageOrMoreInEveryZone) {
  const RoomCase cases[] = {
      {"order 9 and 10 of one zone",
       "Node 0, zone   Normal  20491  17880  10254   7122   3090   1385    478    156    107     "
       "51  "
       "   48 \n",
       51 * kHuge + 48 * 2 * kHuge},
      {"summed over zones and nodes",
       "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      "
       "1 "
       "     3 \n"
       "Node 0, zone    DMA32      3      2      3      2      3      3      2      3      2      "
       "1 "
       "   753 \n"
       "Node 1, zone   Normal      9      9      9      9      9      9      9      9      9      "
       "2 "
       "     0 \n",
       (1 + 3 * 2) * kHuge + (1 + 753 * 2) * kHuge + 2 * kHuge},
      {"smaller blocks only", "Node 0, zone Normal 500 400 300 200 100 50 25 12 6\n", 0},
      {"no line ending", "Node 0, zone Normal 0 0 0 0 0 0 0 0 0 4", 4 * kHuge},
      {"empty", "", 0},
      {"lines of another shape passed over",
       "Node 0, zone Normal 0 0 0 0 0 0 0 0 0 1\nsomething else 1 2 3\n"
       "Node 0, zone Movable 0 0 0 0 0 0 0 0 0 x\n",
       kHuge},
  };
  for (const RoomCase& c : cases) {
    EXPECT_EQ(FreeBytesInBlocksOf(c.buddyinfo, kPage, kHuge), c.free_bytes) << c.what;
  }
}

// The first order counted follows from block size over page size: equal sizes start at order 0 and
// give 15 pages, while a block of four pages starts at order 2 and gives 4 + 8 = 12.
TEST(HugePageRoom, FollowsThePageAndBlockSizes) {
  const std::string info = "Node 0, zone Normal 1 1 1 1\n";
  EXPECT_EQ(FreeBytesInBlocksOf(info, 4096, 4096), 4096u * (1 + 2 + 4 + 8));
  EXPECT_EQ(FreeBytesInBlocksOf(info, 65536, 4 * 65536), 65536u * (4 + 8));
}

}  // namespace
}  // namespace velmora
