// A tiny file that declares the largest size the format allows: its rows are
// reserved but never touched, which only the host's resident size can show.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <optional>
#include <vector>

#include "base/failure.h"
#include "base/memory_budget.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::PngBuilder;
namespace msg = png_messages;
using Bytes = std::vector<std::uint8_t>;

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// AddressSanitizer's allocator writes shadow memory for every byte it hands
// out, so resident size says nothing about the decoder under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRssMeaningful = false;
#else
constexpr bool kRssMeaningful = true;
#endif

TEST(PngDecodeHugeSize, TinyFileDeclaringTheLargestSizeFailsWithoutTouchingItsRows) {
  // 65535 x 65535 at 1 bit: 512 MiB of rows, of which the file fills three.
  Bytes raw;
  for (int r = 0; r < 3; ++r) {
    raw.push_back(0);
    raw.insert(raw.end(), 8192, 0xAA);
  }
  PngBuilder b;
  b.Signature().Ihdr(65535, 65535, 1, 0).Idat(raw).Iend();
  testing::TempDir dir;
  b.Save(dir.File("huge.png"));
  const long before = PeakRssKiB();
  // The rows are reserved and never touched: only the system's own refusal
  // may stop them here, not the check against the memory this host has free.
  TPNGObject png(MemoryBudget::Fixed(std::nullopt));
  try {
    png.LoadPngFile(dir.File("huge.png"));
    ADD_FAILURE() << "decoded";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Text(), msg::kMissingImageParts);
  }
  if (kRssMeaningful) {
    EXPECT_LT(PeakRssKiB() - before, 64 * 1024);
  }
  EXPECT_EQ(png.PictureWidth(), 65535);
  EXPECT_EQ(png.ColourRow(2)[0], 0xAA);
  EXPECT_EQ(png.ColourRow(3)[0], 0);

  // At RGBA 16 bits the rows alone pass 17 GB: the machine either has the
  // address space (then the data runs short) or says it has no memory.
  PngBuilder wide;
  wide.Signature().Ihdr(65535, 65535, 16, 6).Idat({0, 1, 2, 3}).Iend();
  wide.Save(dir.File("wide.png"));
  try {
    png.LoadPngFile(dir.File("wide.png"));
    ADD_FAILURE() << "decoded";
  } catch (const Failure& f) {
    EXPECT_TRUE(f.Text() == msg::kMissingImageParts || f.Text() == msg::kOutOfMemory) << f.Text();
  }
  if (kRssMeaningful) {
    EXPECT_LT(PeakRssKiB() - before, 64 * 1024);
  }
}

}  // namespace
}  // namespace velmora
