// What a load costs in memory: the image data is inflated as it is read, so
// a sheet stored as one large IDAT chunk costs no more than the same sheet in
// small chunks, that is its rows and little beside them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "imaging/tpng_object.h"
#include "tests/support/child_run.h"
#include "tests/support/png_builder.h"
#include "tests/support/process_memory.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PngBuilder;

// How far the resident memory of a child that loads `path` rises above what
// it started with, in KiB. The child first hands the free memory it inherited
// back to the system, so the load's blocks are new pages and not old ones
// reused, and starts its peak afresh.
long LoadGrowthKiB(const std::string& path) {
  const testing::ChildOutcome outcome = testing::RunInChild([&] {
    testing::StartPeakAfresh();
    const long before = testing::StatusKiB("VmRSS");
    TPNGObject png;
    png.LoadPngFile(path);
    return std::to_string(testing::StatusKiB("VmHWM") - before);
  });
  EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
  return std::stol(outcome.text);
}

TEST(PngDecodeMemory, OneLargeImageChunkCostsNoMoreThanSmallChunks) {
  // 2048 x 2048 RGBA of noise, stored uncompressed: 16 MiB of rows, and as
  // much image data in the file.
  constexpr std::uint32_t kSide = 2048;
  std::mt19937 random(11);
  Bytes raw;
  raw.reserve(std::size_t{kSide} * (kSide * 4 + 1));
  for (std::uint32_t y = 0; y < kSide; ++y) {
    raw.push_back(0);
    for (std::uint32_t i = 0; i < kSide * 4; ++i)
      raw.push_back(static_cast<std::uint8_t>(random()));
  }
  const Bytes stored = testing::Deflate(raw, 0);
  testing::TempDir dir;
  PngBuilder()
      .Signature()
      .Ihdr(kSide, kSide, 8, 6)
      .Chunk("IDAT", stored)
      .Iend()
      .Save(dir.File("one.png"));
  PngBuilder small;
  small.Signature().Ihdr(kSide, kSide, 8, 6);
  for (std::size_t at = 0; at < stored.size(); at += 8192) {
    small.Chunk("IDAT", Bytes(stored.begin() + static_cast<std::ptrdiff_t>(at),
                              stored.begin() +
                                  static_cast<std::ptrdiff_t>(std::min(stored.size(), at + 8192))));
  }
  small.Iend().Save(dir.File("small.png"));

  const long one = LoadGrowthKiB(dir.File("one.png"));
  const long chunks = LoadGrowthKiB(dir.File("small.png"));
  std::printf("[peak] 2048 x 2048 RGBA: one IDAT +%ld KiB, 8 KiB IDATs +%ld KiB\n", one, chunks);
  if (testing::kUnderAddressSanitizer) return;  // shadow memory swells every figure
  // The rows are 16 MiB; the chunk would add as much again if it were held.
  // The pieces read and those the code check's thread has yet to walk come
  // in other sizes for one chunk than for many, and the rows' huge pages
  // round differently from run to run: a quarter of the chunk is the margin.
  EXPECT_LT(one, chunks + 4 * 1024);
}

}  // namespace
}  // namespace velmora
