// Large buffers ask the system for the page size that suits how they are
// first written: buffers written in scattered order (a large interlaced
// file's rows, the dance sheet) ask for small pages, so that on hosts whose
// transparent huge pages are "always" a row written here and there costs a
// 4 KiB page, not 2 MiB. Rows filled front to back ask for huge pages when
// they fill one or more and the system holds free memory enough to back them
// without compacting; otherwise they take the system's default.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/huge_page_room.h"
#include "imaging/tpng_object.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::PngBuilder;

// The flags of the mapping that holds `address` ("rd wr mr mw me ac nh"), or
// an empty text when no mapping holds it.
std::string VmFlagsAt(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return "";
}

bool HasFlag(const std::string& flags, const std::string& flag) {
  return flags.find(" " + flag + " ") != std::string::npos;
}

bool KernelHasHugePages() {
  return std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled");
}

// The free memory the system holds in blocks of a huge page or more, or 0
// where it does not tell.
std::uint64_t HugePageRoom() {
  std::ifstream size_file("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
  std::size_t huge = 0;
  if (!(size_file >> huge) || huge == 0) return 0;
  std::ifstream file("/proc/buddyinfo");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return FreeBytesInBlocksOf(text, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), huge);
}

// A grey picture of 4096 x `height` (4 KiB of rows each) whose data holds one
// row: the load fails for missing parts but keeps the rows it allocated.
void LoadCutShort(TPNGObject& png, const std::string& path, bool interlaced, int height = 1024) {
  std::vector<std::uint8_t> one_row(1 + 4096, 0);
  PngBuilder()
      .Signature()
      .Ihdr(4096, height, 8, 0, interlaced ? 1 : 0)
      .Idat(one_row)
      .Iend()
      .Save(path);
  EXPECT_THROW(png.LoadPngFile(path), Failure);
  ASSERT_EQ(png.PictureHeight(), height);
}

TEST(MemoryPages, ScatteredBuffersAskForSmallPagesLargeOrderedOnesForHugeWhereAtHand) {
  if (!KernelHasHugePages()) GTEST_SKIP() << "this kernel has no transparent huge pages";
  // Rows of a huge page or more ask for huge pages where twice their size is
  // free in huge blocks; near that figure the answer may change between here
  // and the load.
  constexpr std::uint64_t kMiB = 1 << 20;
  const std::uint64_t room = HugePageRoom();
  for (std::uint64_t rows : {4 * kMiB, 32 * kMiB}) {
    if (room > rows && room < 4 * rows) {
      GTEST_SKIP() << "the free memory in huge blocks (" << (room >> 20)
                   << " MiB) is too near what a sheet of " << (rows >> 20)
                   << " MiB asks for to tell";
    }
  }
  testing::TempDir dir;
  struct Case {
    std::string what;
    const void* address;
    bool small_pages;  // VmFlags "nh": small pages only
    bool huge_pages;   // VmFlags "hg": huge pages asked for
  };
  TPNGObject interlaced, small_interlaced, small, plain, large, dance;
  LoadCutShort(interlaced, dir.File("interlaced.png"), true, 20000);  // 80 MiB of rows
  LoadCutShort(small_interlaced, dir.File("small_interlaced.png"), true);
  LoadCutShort(small, dir.File("small.png"), false, 256);
  LoadCutShort(plain, dir.File("plain.png"), false);
  LoadCutShort(large, dir.File("large.png"), false, 8192);
  dance.MakeBlank(6, 8, 4096, 1024);  // 12 MiB of colour rows, 4 MiB of alpha
  const std::vector<Case> cases = {
      {"large interlaced sheet's rows", interlaced.ColourRow(512), true, false},
      {"interlaced sheet's rows (4 MiB)", small_interlaced.ColourRow(512), false,
       room >= 16 * kMiB},
      {"small plain sheet's rows (1 MiB)", small.ColourRow(128), false, false},
      {"plain sheet's rows (4 MiB)", plain.ColourRow(512), false, room >= 16 * kMiB},
      {"large plain sheet's rows (32 MiB)", large.ColourRow(4096), false, room >= 128 * kMiB},
      {"dance sheet's colour rows", dance.ColourRow(512), true, false},
      {"dance sheet's alpha rows", dance.AlphaRow(512), true, false},
  };
  for (const Case& c : cases) {
    const std::string flags = VmFlagsAt(c.address);
    ASSERT_FALSE(flags.empty()) << c.what << ": no mapping holds it";
    EXPECT_EQ(HasFlag(flags, "nh"), c.small_pages) << c.what << ": VmFlags" << flags;
    EXPECT_EQ(HasFlag(flags, "hg"), c.huge_pages) << c.what << ": VmFlags" << flags;
  }
}

}  // namespace
}  // namespace velmora
