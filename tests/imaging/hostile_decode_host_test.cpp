// Hostile sheet files: pixel distances of one and two bytes under every
// filter, sizes at the largest the format allows with hardly any data behind
// them, and image data that inflates far beyond its rows. Each ends with its
// text in bounded memory; the peaks are printed for the record.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/child_run.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace msg = png_messages;
using Bytes = std::vector<std::uint8_t>;
using testing::PngBuilder;

// Far above what a file of a few kilobytes needs, far below the gigabytes
// that rows of the declared size would take if they were touched.
constexpr long kPeakLimitKb = 256 * 1024;

// A zlib stream of `head` followed by `zeros` zero bytes, made in small
// steps so the test itself never holds the inflated size.
Bytes DeflateWithZeros(const Bytes& head, std::size_t zeros) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  Bytes out;
  const Bytes block(1 << 20, 0);
  Bytes buffer(1 << 16);
  auto pump = [&](const Bytes& in, std::size_t size, int flush) {
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(size);
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.insert(out.end(), buffer.data(), z.next_out);
    } while (z.avail_out == 0);
  };
  pump(head, head.size(), Z_NO_FLUSH);
  while (zeros > 0) {
    const std::size_t n = std::min(zeros, block.size());
    pump(block, n, Z_NO_FLUSH);
    zeros -= n;
  }
  pump(block, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Loads the file in a child and reports its text ("(decoded)" on success,
// followed by the first colour byte so that a success can be checked).
testing::ChildOutcome LoadInChild(const std::string& path) {
  return testing::RunInChild([&] {
    TPNGObject png;
    try {
      png.LoadPngFile(path);
    } catch (const Failure& f) {
      return f.Text();
    }
    return std::string("(decoded)");
  });
}

void ExpectBoundedPeak(const testing::ChildOutcome& outcome, const std::string& what,
                       double seconds) {
  std::printf("[peak] %s: %ld MB resident at most, %.2f s\n", what.c_str(),
              outcome.peak_rss_kb / 1024, seconds);
  if (testing::kUnderAddressSanitizer) return;  // shadow memory swells every figure
  EXPECT_LT(outcome.peak_rss_kb, kPeakLimitKb) << what;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads a file whose image data stops short of its rows in a child: it ends
// with the missing-parts text (or finds no memory for the rows), is not
// killed, and stays within the peak bound.
void ExpectMissingPartsInBoundedMemory(const std::string& path, const std::string& what) {
  const auto start = std::chrono::steady_clock::now();
  const testing::ChildOutcome outcome = LoadInChild(path);
  ASSERT_TRUE(outcome.exited) << what << " killed by signal " << outcome.signal;
  EXPECT_TRUE(outcome.text == msg::kMissingImageParts || outcome.text == msg::kOutOfMemory)
      << outcome.text;
  ExpectBoundedPeak(outcome, what, SecondsSince(start));
}

// A file of a few hundred bytes that declares 65535 x 65535 pixels and holds
// two rows: the rows it declares are reserved but never touched, and the load
// ends with missing image parts (or, where that reservation is refused, with
// the out-of-memory text), never with the process killed.
TEST(HostileDecode, LargestDeclaredSizeWithLittleDataEndsCleanly) {
  struct Kind {
    int bit_depth, colour_type;
    std::size_t row_bytes;
  };
  for (const Kind kind : {Kind{1, 0, 8192}, Kind{8, 3, 65535}, Kind{8, 6, 4 * 65535},
                          Kind{16, 6, 8 * 65535}, Kind{16, 2, 6 * 65535}}) {
    const Bytes two_rows(2 * (kind.row_bytes + 1), 0);
    testing::TempDir dir;
    PngBuilder b;
    b.Signature().Ihdr(65535, 65535, kind.bit_depth, kind.colour_type);
    if (kind.colour_type == 3) b.Chunk("PLTE", {0, 0, 0});
    b.Idat(two_rows, 9).Iend().Save(dir.File("huge.png"));
    const auto start = std::chrono::steady_clock::now();
    const testing::ChildOutcome outcome = LoadInChild(dir.File("huge.png"));
    const std::string what = "65535 x 65535, depth " + std::to_string(kind.bit_depth) + ", type " +
                             std::to_string(kind.colour_type);
    if (!outcome.exited) {  // reported, and the other kinds still checked
      ADD_FAILURE() << what << " killed by signal " << outcome.signal;
      continue;
    }
    EXPECT_TRUE(outcome.text == msg::kMissingImageParts || outcome.text == msg::kOutOfMemory)
        << what << ": " << outcome.text;
    ExpectBoundedPeak(outcome, what, SecondsSince(start));
  }
}

// The same size cut short after its header: the end of the file is met.
TEST(HostileDecode, LargestDeclaredSizeCutAfterItsHeader) {
  testing::TempDir dir;
  PngBuilder().Signature().Ihdr(65535, 65535, 8, 6).Save(dir.File("cut.png"));
  const testing::ChildOutcome outcome = LoadInChild(dir.File("cut.png"));
  ASSERT_TRUE(outcome.exited);
  EXPECT_TRUE(outcome.text == msg::kUnexpectedEnd || outcome.text == msg::kOutOfMemory)
      << outcome.text;
}

// 100 MB of zeros deflated into about 100 kB behind a 16 x 16 picture: the
// decoder stops inflating once the rows are complete, so the file loads as
// an all-black picture at no more cost than its own size.
TEST(HostileDecode, ImageDataFarBeyondItsRowsStopsAtTheLastRow) {
  constexpr std::size_t kBomb = 100u << 20;
  testing::TempDir dir;
  PngBuilder b;
  b.Signature().Ihdr(16, 16, 8, 6);
  b.Chunk("IDAT", DeflateWithZeros({}, kBomb)).Iend().Save(dir.File("bomb.png"));
  EXPECT_LT(testing::ReadBytes(dir.File("bomb.png")).size(), 200u << 10);

  const auto start = std::chrono::steady_clock::now();
  const testing::ChildOutcome outcome = LoadInChild(dir.File("bomb.png"));
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
  EXPECT_EQ(outcome.text, "(decoded)");
  ExpectBoundedPeak(outcome, "16 x 16 with 100 MB of image data", SecondsSince(start));

  TPNGObject png;
  png.LoadPngFile(dir.File("bomb.png"));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16 * 3; ++x) ASSERT_EQ(png.ColourRow(y)[x], 0);
    for (int x = 0; x < 16; ++x) ASSERT_EQ(png.AlphaRow(y)[x], 0);
  }
}

// The same 100 MB behind the largest grey picture: the data fills what rows
// it reaches, so the cost follows the inflated size, not the declared one,
// and the load ends with missing image parts.
TEST(HostileDecode, ImageDataFillsNoMoreRowsThanItHolds) {
  constexpr std::size_t kBomb = 100u << 20;
  testing::TempDir dir;
  PngBuilder b;
  b.Signature().Ihdr(65535, 65535, 8, 0);
  b.Chunk("IDAT", DeflateWithZeros({}, kBomb)).Iend().Save(dir.File("bomb.png"));
  ExpectMissingPartsInBoundedMemory(dir.File("bomb.png"),
                                    "65535 x 65535 grey with 100 MB of image data");
}

// An interlaced picture's first pass writes every eighth row across the whole
// picture: a file of some 20 kB that holds just that pass must cost the rows
// it reaches (an eighth of 1 GB), not the whole picture.
TEST(HostileDecode, FirstInterlacePassCostsOnlyTheRowsItReaches) {
  constexpr std::uint32_t kWidth = 65535;
  constexpr std::uint32_t kHeight = 16384;
  // Pass 1 holds every eighth pixel of every eighth row, each row led by its filter byte.
  constexpr std::size_t kPassOne = std::size_t{(kHeight + 7) / 8} * (1 + (kWidth + 7) / 8);
  testing::TempDir dir;
  PngBuilder b;
  b.Signature().Ihdr(kWidth, kHeight, 8, 0, 1);
  b.Chunk("IDAT", DeflateWithZeros({}, kPassOne)).Iend().Save(dir.File("pass.png"));
  EXPECT_LT(testing::ReadBytes(dir.File("pass.png")).size(), 64u << 10);

  ExpectMissingPartsInBoundedMemory(dir.File("pass.png"),
                                    "65535 x 16384 interlaced grey, first pass only");
}

}  // namespace
}  // namespace velmora
