// A large image's deflate data is walked for what zlib refuses on a thread
// beside ISA-L's inflate. These files are large enough for that thread: the
// walk must still find a refused code far into the data, and agree with
// zlib on sound data, whatever the IDAT chunks' sizes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "imaging/decode/png_decoder.h"
#include "tests/support/deflate_writer.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_in_memory.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using png_decode::InflateLibrary;

constexpr std::uint32_t kWidth = 1000;
constexpr std::size_t kRowBytes = kWidth + 1;
// Rows held in stored blocks, well past the data walked where it is given.
constexpr std::size_t kStoredRows = 1200;
// Rows held in the last block, of literals 0 and 1 alone.
constexpr std::size_t kCodedRows = 40;

struct Outcome {
  std::string text;
  Bytes colour;
  bool operator==(const Outcome&) const = default;
};

Outcome Decode(const Bytes& file, InflateLibrary library, bool program_way) {
  testing::PngInMemory in_memory(file);
  Picture picture;
  Outcome o;
  try {
    if (program_way) {
      DecodePng(in_memory.Source(), picture);
    } else {
      DecodePngWith(in_memory.Reader(), picture, library);
    }
  } catch (const Failure& f) {
    o.text = f.Text();
  }
  o.colour.assign(picture.colour.data(), picture.colour.data() + picture.colour.size());
  return o;
}

// A grey picture, 8 bits, unfiltered: random rows in stored blocks, then a
// final dynamic block of rows of 0 and 1 written with `literals`.
Bytes GreyFile(const testing::CodeLengths& literals, std::size_t chunk) {
  std::mt19937 rng(7);
  Bytes rows((kStoredRows + kCodedRows) * kRowBytes);
  for (std::size_t r = 0; r < kStoredRows + kCodedRows; ++r) {
    rows[r * kRowBytes] = 0;
    for (std::size_t i = 1; i < kRowBytes; ++i) {
      rows[r * kRowBytes + i] =
          r < kStoredRows ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(rng() & 1);
    }
  }
  testing::DeflateWriter w;
  const std::size_t stored = kStoredRows * kRowBytes;
  for (std::size_t at = 0; at < stored; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, stored - at);
    w.Stored(false, Bytes(rows.begin() + static_cast<std::ptrdiff_t>(at),
                          rows.begin() + static_cast<std::ptrdiff_t>(at + n)));
  }
  w.DynamicHeader(true, literals, {{0, 1}, {1, 1}}, {{0, 1}, {1, 2}, {2, 2}});
  for (std::size_t i = stored; i < rows.size(); ++i) w.Literal(rows[i]);
  w.Literal(256);
  const auto adler =
      static_cast<std::uint32_t>(adler32(1, rows.data(), static_cast<uInt>(rows.size())));
  const Bytes stream = testing::ZlibStream(w.Bytes(), adler);

  testing::PngBuilder b;
  b.Signature().Ihdr(kWidth, static_cast<std::uint32_t>(kStoredRows + kCodedRows), 8, 0);
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    b.Chunk("IDAT", Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() +
                              static_cast<std::ptrdiff_t>(std::min(stream.size(), at + chunk))));
  }
  return b.Iend().data();
}

class CodeCheckThread : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!png_decode::InflaterBuilt(InflateLibrary::kIsal)) {
      GTEST_SKIP() << "this build inflates with zlib alone (no ISA-L), which walks nothing";
    }
  }
};

const char* const kDataError =
    "Could not decompress the image because it contains invalid compressed data.\r\n"
    " Description: data error (-3)";

TEST_F(CodeCheckThread, FindsARefusedCodeFarIntoTheData) {
  // Three codes of two bits leave a quarter of the code space unused: ISA-L
  // inflates the block, zlib refuses it.
  for (std::size_t chunk : {std::size_t{8192}, std::size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    const Bytes file = GreyFile({{0, 2}, {1, 2}, {256, 2}}, chunk);
    EXPECT_EQ(Decode(file, InflateLibrary::kIsal, false).text, kDataError);
    const Outcome zlib = Decode(file, InflateLibrary::kZlib, false);
    EXPECT_EQ(zlib.text, kDataError);
    EXPECT_EQ(Decode(file, InflateLibrary::kIsal, true), zlib);
  }
}

TEST_F(CodeCheckThread, AgreesWithZlibOnSoundData) {
  for (std::size_t chunk : {std::size_t{8192}, std::size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    const Bytes file = GreyFile({{0, 1}, {1, 2}, {256, 2}}, chunk);
    const Outcome zlib = Decode(file, InflateLibrary::kZlib, false);
    ASSERT_EQ(zlib.text, "");
    EXPECT_EQ(Decode(file, InflateLibrary::kIsal, false), zlib);
    EXPECT_EQ(Decode(file, InflateLibrary::kIsal, true), zlib);
  }
}

}  // namespace
}  // namespace velmora
