// Large buffers ask the system for the page size that suits how they are
// first written: buffers written in scattered order (an interlaced file's
// rows, the dance sheet) ask for small pages, so that on hosts whose
// transparent huge pages are "always" a row written here and there costs a
// 4 KiB page, not 2 MiB; rows filled front to back take the system's default
// and do not ask for huge pages, whose first writes can wait for the memory
// to be compacted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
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

// A grey picture of 4096 x 1024 (4 MiB of rows) whose data holds one row: the
// load fails for missing parts but keeps the rows it allocated.
void LoadCutShort(TPNGObject& png, const std::string& path, bool interlaced) {
  std::vector<std::uint8_t> one_row(1 + 4096, 0);
  PngBuilder()
      .Signature()
      .Ihdr(4096, 1024, 8, 0, interlaced ? 1 : 0)
      .Idat(one_row)
      .Iend()
      .Save(path);
  EXPECT_THROW(png.LoadPngFile(path), Failure);
  ASSERT_EQ(png.PictureHeight(), 1024);
}

TEST(MemoryPages, ScatteredBuffersAskForSmallPagesOrderedOnesForNeither) {
  if (!KernelHasHugePages()) GTEST_SKIP() << "this kernel has no transparent huge pages";
  testing::TempDir dir;
  struct Case {
    std::string what;
    const void* address;
    bool small_pages;  // VmFlags "nh": small pages only; never "hg", huge pages asked for
  };
  TPNGObject interlaced, plain, dance;
  LoadCutShort(interlaced, dir.File("interlaced.png"), true);
  LoadCutShort(plain, dir.File("plain.png"), false);
  dance.MakeBlank(6, 8, 4096, 1024);  // 12 MiB of colour rows, 4 MiB of alpha
  const std::vector<Case> cases = {
      {"interlaced sheet's rows", interlaced.ColourRow(512), true},
      {"plain sheet's rows", plain.ColourRow(512), false},
      {"dance sheet's colour rows", dance.ColourRow(512), true},
      {"dance sheet's alpha rows", dance.AlphaRow(512), true},
  };
  for (const Case& c : cases) {
    const std::string flags = VmFlagsAt(c.address);
    ASSERT_FALSE(flags.empty()) << c.what << ": no mapping holds it";
    EXPECT_EQ(HasFlag(flags, "nh"), c.small_pages) << c.what << ": VmFlags" << flags;
    EXPECT_FALSE(HasFlag(flags, "hg")) << c.what << ": VmFlags" << flags;
  }
}

}  // namespace
}  // namespace velmora
