// The image data decoded with the rows made on a thread of their own, a
// block behind the inflater, against the same data decoded on one thread:
// the same picture bytes, and where the data fails part-way, the same rows
// written and the same text. Likewise fresh rows of a few hundred KiB, the
// back half of whose pages a spare thread backs while the front half is
// written, against rows in memory backed before.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "base/zeroed_pages.h"
#include "imaging/decode/png_decode_image.h"
#include "imaging/decode/png_inflater.h"
#include "imaging/picture.h"
#include "imaging/png_format.h"
#include "imaging/png_messages.h"
#include "tests/support/adam7.h"
#include "tests/support/png_builder.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using png_decode::ImageDataDecoder;
using png_decode::InflateLibrary;
using png_decode::RowMaking;

constexpr std::uint8_t kPaeth = 4;
constexpr std::uint8_t kNoFilter = 0xff;  // not a PNG filter: the row takes the table's pattern

struct Kind {
  const char* name;
  std::uint32_t width, height;
  int bit_depth, colour_type;
  bool interlaced;
  // The filter byte of every row, or kNoFilter for row % 5 (each filter in turn).
  std::uint8_t filter;
};

// Large enough for several blocks between the threads, and one whose rows
// are wider than a block, so that a row spans two blocks.
const Kind kKinds[] = {
    {"rgba8 each filter", 1024, 900, 8, 6, false, kNoFilter},
    {"rgba8 Paeth", 1024, 900, 8, 6, false, kPaeth},
    {"rgb8 Paeth odd height", 1500, 701, 8, 2, false, kPaeth},
    {"rgba8 interlaced", 1100, 700, 8, 6, true, kNoFilter},
    {"palette8 interlaced Paeth", 2000, 1500, 8, 3, true, kPaeth},
    {"grey-alpha16 each filter", 700, 800, 16, 4, false, kNoFilter},
    {"rgba8 rows wider than a block", 150000, 6, 8, 6, false, kPaeth},
};

// The rows' memory: zeroed; zeroed and every byte written, so that the
// pages are backed; or as the file decoder takes it for a plain image, not
// zeroed (fresh pages, where the memory freed before went back).
enum class Rows { kZeroed, kBacked, kAsTheFileDecoderTakes };

Picture PictureFor(const Kind& kind, Rows rows = Rows::kZeroed) {
  Picture picture;
  picture.has_header = true;
  picture.width = static_cast<std::int32_t>(kind.width);
  picture.height = static_cast<std::int32_t>(kind.height);
  picture.colour_type = static_cast<ColourType>(kind.colour_type);
  picture.bit_depth = kind.bit_depth;
  picture.interlaced = kind.interlaced;
  AllocateRows(picture, rows == Rows::kAsTheFileDecoderTakes ? FirstWrites::kEveryByteInOrder
                        : kind.interlaced                    ? FirstWrites::kScattered
                                                             : FirstWrites::kFrontToBack);
  if (rows == Rows::kBacked) {
    std::fill(picture.colour.data(), picture.colour.data() + picture.colour.size(), 0);
    std::fill(picture.alpha.data(), picture.alpha.data() + picture.alpha.size(), 0);
  }
  return picture;
}

// The image data before deflate: each row's filter byte and bytes of few
// values (quick to deflate), pass by pass. `bad_filter_row`, counted over
// every pass, gets filter byte 5, which no PNG filter has.
Bytes RawImageData(const Kind& kind, std::size_t bad_filter_row = SIZE_MAX) {
  const int bpp = PngBitsPerPixel(kind.colour_type, kind.bit_depth);
  std::mt19937 random(kind.width * 31 + kind.height);
  Bytes raw;
  std::size_t row = 0;
  for (const testing::RawPass& pass : testing::RawPasses(kind.interlaced)) {
    const std::uint32_t w = pass.Width(kind.width);
    const std::uint32_t h = pass.Height(kind.height);
    if (w == 0 || h == 0) continue;
    const std::size_t row_bytes = PngRowBytes(w, bpp);
    for (std::uint32_t y = 0; y < h; ++y, ++row) {
      std::uint8_t filter =
          kind.filter == kNoFilter ? static_cast<std::uint8_t>(row % 5) : kind.filter;
      if (row == bad_filter_row) filter = 5;
      raw.push_back(filter);
      for (std::size_t i = 0; i < row_bytes; ++i) raw.push_back(random() % 4 * 21);
    }
  }
  return raw;
}

std::size_t RowsOf(const Kind& kind) {
  std::size_t rows = 0;
  for (const testing::RawPass& pass : testing::RawPasses(kind.interlaced)) {
    if (pass.Width(kind.width) != 0) rows += pass.Height(kind.height);
  }
  return rows;
}

struct Outcome {
  std::string text = "(complete)";
  Bytes colour, alpha;
  bool own_thread = false;
  bool backed_beside = false;
  std::size_t colour_written = 0, alpha_written = 0;  // bytes of the rows written
};

// Feeds `data` in pieces of the sizes a file of 8 KiB IDAT chunks gives,
// failing as the file decoder does when the data ends before the last row.
Outcome DecodeImageData(const Kind& kind, const Bytes& data, InflateLibrary library,
                        RowMaking making, Rows rows = Rows::kZeroed) {
  Picture picture = PictureFor(kind, rows);
  Outcome outcome;
  try {
    ImageDataDecoder decoder(picture, library, making);
    outcome.own_thread = decoder.RowsOnOwnThread();
    outcome.backed_beside = decoder.BacksRowsBeside();
    const auto written = [&] {
      const std::size_t rows_written =
          decoder.Complete() ? kind.height : decoder.PlainRowsWritten();
      outcome.colour_written = rows_written * picture.colour_stride;
      outcome.alpha_written = picture.alpha.empty() ? 0 : rows_written * kind.width;
    };
    try {
      for (std::size_t at = 0; at < data.size() && !decoder.Complete();) {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 8192 + at % 1531);
        decoder.Feed(std::span(data).subspan(at, n));
        at += n;
      }
      if (!decoder.Complete()) throw Failure(png_messages::kMissingImageParts);
      written();
    } catch (...) {
      decoder.Flush();
      written();
      throw;
    }
  } catch (const Failure& f) {
    outcome.text = f.Text();
  }
  outcome.colour.assign(picture.colour.data(), picture.colour.data() + picture.colour.size());
  outcome.alpha.assign(picture.alpha.data(), picture.alpha.data() + picture.alpha.size());
  return outcome;
}

// Whether this machine gives the rows a thread at all.
bool RowsThreadToBeHad() {
  Picture picture = PictureFor({"probe", 16, 16, 8, 6, false, kPaeth});
  return ImageDataDecoder(picture, png_decode::ProgramInflater(), RowMaking::kOnOwnThread)
      .RowsOnOwnThread();
}

// The same data on one thread and with the rows on their own; `expect`
// is the text both give. The one-thread outcome.
Outcome ExpectSameOnBothPaths(const Kind& kind, const Bytes& data, InflateLibrary library,
                              const std::string& expect) {
  const Outcome one = DecodeImageData(kind, data, library, RowMaking::kOnCallingThread);
  const Outcome two = DecodeImageData(kind, data, library, RowMaking::kOnOwnThread);
  EXPECT_FALSE(one.own_thread);
  if (!two.own_thread) {
    ADD_FAILURE_AT(__FILE__, __LINE__) << "no thread for the rows";
    return one;
  }
  EXPECT_EQ(one.text, expect);
  EXPECT_EQ(two.text, one.text);
  EXPECT_TRUE(two.colour == one.colour) << "colour rows differ";
  EXPECT_TRUE(two.alpha == one.alpha) << "alpha rows differ";
  return one;
}

std::vector<InflateLibrary> BuiltInflaters() {
  std::vector<InflateLibrary> built;
  for (InflateLibrary library : {InflateLibrary::kZlib, InflateLibrary::kIsal}) {
    if (png_decode::InflaterBuilt(library)) built.push_back(library);
  }
  return built;
}

TEST(PngDecodeRowsThread, WholeImagesMatchOneThread) {
  if (!RowsThreadToBeHad()) GTEST_SKIP() << "no thread for the rows on this machine";
  for (const Kind& kind : kKinds) {
    const Bytes data = testing::Deflate(RawImageData(kind), 1);
    for (InflateLibrary library : BuiltInflaters()) {
      SCOPED_TRACE(std::string(kind.name) +
                   (library == InflateLibrary::kZlib ? " zlib" : " ISA-L"));
      ExpectSameOnBothPaths(kind, data, library, "(complete)");
    }
  }
}

// zlib gives out every byte before a fault, so the rows written up to a
// failure are exact; ISA-L faults where it meets the fault, and the file
// decoder then has zlib decode the file again.
TEST(PngDecodeRowsThread, FailurePartWayWritesTheSameRows) {
  if (!RowsThreadToBeHad()) GTEST_SKIP() << "no thread for the rows on this machine";
  for (const Kind& kind : kKinds) {
    const Bytes data = testing::Deflate(RawImageData(kind), 1);
    const Bytes truncated(data.begin(), data.begin() + data.size() * 3 / 5);
    Bytes corrupt = data;
    // A run of ones mid-stream: codes and distances no encoder gives.
    for (std::size_t i = data.size() / 2; i < data.size() / 2 + 64; ++i) corrupt[i] = 0xff;
    const Bytes bad_filter = testing::Deflate(RawImageData(kind, RowsOf(kind) * 2 / 3), 1);
    // Cut soon after the bad row: the row failure is met among the last
    // bytes given, and must still win over the missing parts.
    const Bytes bad_filter_cut(bad_filter.begin(), bad_filter.begin() + bad_filter.size() * 7 / 10);
    const Bytes bad_first_filter = testing::Deflate(RawImageData(kind, 0), 1);
    struct Case {
      const char* name;
      const Bytes& data;
      std::string text;  // empty: whatever one thread gives (few rows: the cut may come first)
    };
    const std::string bad_filter_text =
        png_messages::kNotSupported + png_messages::kCrLf + "(invalid row filter)";
    const Case cases[] = {
        {"truncated", truncated, png_messages::kMissingImageParts},
        {"corrupt", corrupt, ""},
        {"bad filter two thirds in", bad_filter, bad_filter_text},
        {"bad filter two thirds in, cut soon after", bad_filter_cut,
         RowsOf(kind) >= 100 ? bad_filter_text : ""},
        {"bad first filter", bad_first_filter, bad_filter_text},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
      std::string expect = c.text;
      if (expect.empty()) {
        expect =
            DecodeImageData(kind, c.data, InflateLibrary::kZlib, RowMaking::kOnCallingThread).text;
        EXPECT_NE(expect, "(complete)");  // a decompress failure, or garbage rows
      }
      const Outcome one = ExpectSameOnBothPaths(kind, c.data, InflateLibrary::kZlib, expect);
      // Rows before the fault were written (the first filter fails at once).
      if (&c.data != &bad_first_filter) {
        EXPECT_NE(std::count(one.colour.begin(), one.colour.end(), 0), one.colour.size());
      }
    }
  }
}

// A decode given up part-way, by a failure from elsewhere in the file, stops
// the rows' thread with the decoder, with blocks still to make into rows.
TEST(PngDecodeRowsThread, AbandonedDecodeStopsItsThread) {
  const Kind& kind = kKinds[1];
  const Bytes data = testing::Deflate(RawImageData(kind), 1);
  for (std::size_t fed : {std::size_t{0}, data.size() / 4, data.size() * 9 / 10}) {
    Picture picture = PictureFor(kind);
    ImageDataDecoder decoder(picture, png_decode::ProgramInflater(), RowMaking::kOnOwnThread);
    if (!decoder.RowsOnOwnThread()) GTEST_SKIP() << "no thread for the rows on this machine";
    // Given up here: the destructor stops the thread, blocks still given.
    decoder.Feed(std::span(data).first(fed));
    EXPECT_FALSE(decoder.Complete());
  }
}

// The next blocks of 128 KiB and more come straight from the system, the
// memory freed before having gone back to it: fresh pages, as a program's
// first load of a sheet gets them.
void NextLargeBlocksFresh() {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  malloc_trim(0);
  GiveBackKeptPages();
}

TEST(PngDecodeRowsThread, BackHalfBackedBesideWritesTheSameRows) {
  if (std::thread::hardware_concurrency() < 2 || !BacksPagesAhead()) {
    GTEST_SKIP() << "one processor, or no backing of pages ahead: nothing beside";
  }
  const Kind kinds[] = {
      {"rgb8 Paeth, 600 KiB", 512, 400, 8, 2, false, kPaeth},
      {"rgba8 each filter, colour and alpha rows", 400, 300, 8, 6, false, kNoFilter},
      {"grey1 each filter, packed rows", 4096, 1024, 1, 0, false, kNoFilter},
  };
  for (const Kind& kind : kinds) {
    const Bytes data = testing::Deflate(RawImageData(kind), 1);
    // Cut in the front half and in the back half.
    const Bytes front(data.begin(), data.begin() + data.size() / 3);
    const Bytes back(data.begin(), data.begin() + data.size() * 4 / 5);
    for (const Bytes* cut : {&data, &front, &back}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(cut->size()) + " bytes of " +
                   std::to_string(data.size()));
      const Outcome before = DecodeImageData(kind, *cut, png_decode::ProgramInflater(),
                                             RowMaking::kOnCallingThread, Rows::kBacked);
      NextLargeBlocksFresh();
      const Outcome beside =
          DecodeImageData(kind, *cut, png_decode::ProgramInflater(), RowMaking::kOnCallingThread,
                          Rows::kAsTheFileDecoderTakes);
      EXPECT_FALSE(before.backed_beside);
      EXPECT_TRUE(beside.backed_beside);
      EXPECT_EQ(before.text, cut == &data ? "(complete)" : png_messages::kMissingImageParts);
      EXPECT_EQ(beside.text, before.text);
      // The rows written; the file decoder clears the rest.
      ASSERT_EQ(beside.colour_written, before.colour_written);
      EXPECT_GT(before.colour_written, 0u);
      EXPECT_TRUE(std::equal(beside.colour.begin(), beside.colour.begin() + beside.colour_written,
                             before.colour.begin()))
          << "colour rows differ";
      ASSERT_EQ(beside.alpha_written, before.alpha_written);
      EXPECT_TRUE(std::equal(beside.alpha.begin(), beside.alpha.begin() + beside.alpha_written,
                             before.alpha.begin()))
          << "alpha rows differ";
    }
  }
}

// A decode given up at once still waits for the thread that backs the back
// half: the rows go with the picture right after.
TEST(PngDecodeRowsThread, AbandonedDecodeWaitsForTheBackingBeside) {
  if (std::thread::hardware_concurrency() < 2 || !BacksPagesAhead()) {
    GTEST_SKIP() << "one processor, or no backing of pages ahead: nothing beside";
  }
  const Kind kind{"rgb8", 512, 400, 8, 2, false, kPaeth};
  for (int i = 0; i < 100; ++i) {
    NextLargeBlocksFresh();
    Picture picture = PictureFor(kind, Rows::kAsTheFileDecoderTakes);
    const ImageDataDecoder decoder(picture);
    EXPECT_TRUE(decoder.BacksRowsBeside());
  }
}

TEST(PngDecodeRowsThread, OnlyLargeImagesTakeAThreadAndOnlyWithFourProcessors) {
  const Kind small{"small", 256, 256, 8, 6, false, kPaeth};
  Picture small_picture = PictureFor(small);
  EXPECT_FALSE(ImageDataDecoder(small_picture).RowsOnOwnThread());
  // With fewer processors the inflater, the code check and the rows would
  // take turns on them: the rows stay on the calling thread.
  const bool enough = std::thread::hardware_concurrency() >= 4;
  const Kind large{"large", 2048, 1100, 8, 6, false, kPaeth};  // 9 MiB of rows
  Picture large_picture = PictureFor(large);
  EXPECT_EQ(ImageDataDecoder(large_picture).RowsOnOwnThread(), enough)
      << std::thread::hardware_concurrency() << " processors";
}

}  // namespace
}  // namespace velmora
