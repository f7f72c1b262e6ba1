// Writing pictures as PNG: the exact bytes of an RGBA file, round trips of
// every kind through libpng, and the all-or-nothing file replacement.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/disk_options.h"
#include "tests/support/failure_text.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::Be32;
using testing::FailureTextOf;
using testing::OracleDecode;
using testing::ReadBytes;
using testing::TempDir;

// Scrambled but repeatable sample values, so deflate cannot shrink them much.
std::uint32_t Noise(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
  // Unsigned products wrap modulo 2^32, so the value depends only on x, y and c, and a test can
  // ask again and get the same sample. The shifts fold high bits into low ones, because callers
  // keep only low bits or single bytes.
  std::uint32_t h = x * 73856093u ^ y * 19349663u ^ c * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// Window bits of 15 give a zlib stream with its header and Adler-32 trailer, which is what IDAT
// carries. The parameters matter beyond validity: the caller compares bytes, and another level,
// memory level or strategy may produce a different but equally decodable stream.
std::vector<std::uint8_t> ZlibLevel9(const std::vector<std::uint8_t>& raw) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound is asked after the init because it depends on those parameters. A buffer of that
  // size lets one Z_FINISH call complete, so no output loop is needed.
  std::vector<std::uint8_t> out(deflateBound(&zs, raw.size()));
  zs.next_in = const_cast<std::uint8_t*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // total_out is read before deflateEnd releases the stream state.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(PngEncode, RgbaFileIsSignatureIhdrChunkedLevel9StreamAndIend) {
  const std::int32_t w = 301, h = 257;  // about 300 KB of noise: several IDAT chunks
  TPNGObject png;
  png.MakeBlank(6, 8, w, h);
  png.SetCompressionLevel(9);
  std::vector<std::uint8_t> raw;  // the Sub-filtered rows, built independently
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* colour = png.ColourRow(y);
    std::uint8_t* alpha = png.AlphaRow(y);
    std::vector<std::uint8_t> rgba;
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t n = Noise(x, y, 0);
      const std::uint8_t r = n & 0xFF, g = (n >> 8) & 0xFF, b = (n >> 16) & 0xFF, a = n >> 24;
      // Colour rows hold B, G, R and alpha has a row of its own, while the file interleaves R, G,
      // B, A. Noise fills all four channels, so a swapped channel changes the bytes.
      colour[3 * x] = b;
      colour[3 * x + 1] = g;
      colour[3 * x + 2] = r;
      alpha[x] = a;
      rgba.insert(rgba.end(), {r, g, b, a});
    }
    // Each row starts with its filter type, 1 for Sub, so the stream inflates to 257 * (1 + 301 *
    // 4) = 309,685 bytes.
    raw.push_back(1);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      // Sub takes away the byte one pixel, four bytes, to the left; the first pixel has zero
      // there. The cast wraps modulo 256: 10 after 250 gives -240, stored as 16.
      raw.push_back(static_cast<std::uint8_t>(rgba[i] - (i >= 4 ? rgba[i - 4] : 0)));
    }
  }
  const std::vector<std::uint8_t> stream = ZlibLevel9(raw);
  // More than three full chunks guarantees at least four IDATs, so the splitting below is really
  // exercised.
  ASSERT_GT(stream.size(), 3 * 65535u);

  testing::PngBuilder expected;
  expected.Signature().Ihdr(w, h, 8, 6);
  for (std::size_t at = 0; at < stream.size(); at += 65535) {
    const std::size_t end = std::min(stream.size(), at + 65535);
    expected.Chunk("IDAT", std::vector<std::uint8_t>(stream.begin() + at, stream.begin() + end));
  }
  expected.Iend();

  TempDir dir;
  png.SavePngFile(dir.File("dance.png"));
  // Comparing the whole file also rules out extra chunks and any other chunk size.
  EXPECT_EQ(ReadBytes(dir.File("dance.png")), expected.data());
}

// One valid kind, saved from samples stored in its row layout, read back by libpng.
struct Kind {
  int colour_type;
  int bit_depth;
  int channels;
};

class PngEncodeRoundTrip : public ::testing::TestWithParam<Kind> {};

// Stores PNG sample `v` of channel c at (x, y) in the picture's row layout.
void Store(TPNGObject& png, const Kind& k, std::int32_t x, std::int32_t y, int c, std::uint32_t v) {
  std::uint8_t* colour = png.ColourRow(y);
  // Rows keep eight bits a sample, so a 16-bit sample is stored as its high byte.
  const std::uint8_t byte = static_cast<std::uint8_t>(k.bit_depth == 16 ? v >> 8 : v);
  switch (k.colour_type) {
    case 2:
    case 6:
      if (c == 3) {
        png.AlphaRow(y)[x] = byte;
      } else {
        colour[3 * x + 2 - c] = byte;  // R, G, B stored as B, G, R
      }
      return;
    case 4:
      (c == 1 ? png.AlphaRow(y) : colour)[x] = byte;
      return;
    default: {
      // Grey and palette: indices packed at 1, 4 or 8 bits; depth 2 widened to 4.
      const bool grey = k.colour_type == 0;
      // Grey at 16 bits takes one byte a pixel, like grey at 8.
      const int bits = k.bit_depth == 2 ? 4 : (k.bit_depth == 16 ? 8 : k.bit_depth);
      // Two-bit grey is scaled to the four-bit range, 0 to 3 becoming 0, 5, 10 and 15. A two-bit
      // palette index keeps its value, since scaling would name another entry.
      const std::uint32_t index = (grey && k.bit_depth == 2) ? 5 * v : byte;
      const int per_byte = 8 / bits;
      // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 goes to byte 1 with shift
      // 8 - 4 * 2 = 0, the low half.
      const int shift = 8 - bits * (1 + x % per_byte);
      // The OR keeps the neighbours already in this byte. It relies on MakeBlank having zeroed the
      // row and on each pixel being stored once.
      colour[x / per_byte] |= static_cast<std::uint8_t>(index << shift);
    }
  }
}

TEST_P(PngEncodeRoundTrip, OurDecoderAndLibpngReadTheStoredSamples) {
  const Kind k = GetParam();
  // Thirteen pixels do not fill whole bytes at 1, 2 or 4 bits, so packed rows end in a partly used
  // byte.
  const std::int32_t w = 13, h = 5;
  TPNGObject png;
  png.MakeBlank(k.colour_type, k.bit_depth, w, h);
  if (k.colour_type == 3) {
    // The palette has an entry for every index the depth can express, so no sample below can name
    // a missing one.
    for (int i = 0; i < (1 << k.bit_depth); ++i) {
      png.Data().palette.push_back(
          Rgb{static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i)});
    }
  }
  std::vector<std::uint16_t> expected;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      for (int c = 0; c < k.channels; ++c) {
        std::uint32_t v = Noise(x, y, c);
        // A 16-bit sample repeats one byte, as 0xAB * 257 = 0xABAB, so keeping only the high byte
        // loses nothing and the full value can be expected back.
        v = k.bit_depth == 16 ? (v & 0xFF) * 257 : v % (1u << k.bit_depth);
        Store(png, k, x, y, c, v);
        expected.push_back(static_cast<std::uint16_t>(v));
      }
    }
  }
  TempDir dir;
  png.SavePngFile(dir.File("out.png"));

  // Our decoder gives back the same rows, byte for byte.
  TPNGObject back;
  back.LoadPngFile(dir.File("out.png"));
  ASSERT_EQ(back.PictureWidth(), w);
  ASSERT_EQ(back.PictureHeight(), h);
  EXPECT_EQ(back.Data().palette, png.Data().palette);
  // Only bytes that hold pixels are compared, not the padding up to the stride: 13 pixels at 4
  // bits take (52 + 7) / 8 = 7 bytes.
  const std::size_t colour_bytes =
      (static_cast<std::size_t>(w) * ColourRowBitsPerPixel(png.Type(), k.bit_depth) + 7) / 8;
  for (std::int32_t y = 0; y < h; ++y) {
    EXPECT_TRUE(std::equal(png.ColourRow(y), png.ColourRow(y) + colour_bytes, back.ColourRow(y)))
        << "colour row " << y;
    if (png.AlphaRow(y) != nullptr) {
      EXPECT_TRUE(std::equal(png.AlphaRow(y), png.AlphaRow(y) + w, back.AlphaRow(y)))
          << "alpha row " << y;
    }
  }

  // The second reader shares no code with ours, so an error that our writer and decoder make alike
  // still shows here.
  const testing::OracleImage read = OracleDecode(dir.File("out.png"));
  EXPECT_EQ(read.width, 13u);
  EXPECT_EQ(read.height, 5u);
  EXPECT_EQ(read.colour_type, k.colour_type);
  EXPECT_EQ(read.bit_depth, k.bit_depth);
  EXPECT_FALSE(read.interlaced);
  // Samples were pushed by row, then pixel, then channel in PNG order, the order this comparison
  // needs.
  EXPECT_EQ(read.samples, expected);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PngEncodeRoundTrip,
                         ::testing::Values(Kind{0, 1, 1}, Kind{0, 2, 1}, Kind{0, 4, 1},
                                           Kind{0, 8, 1}, Kind{0, 16, 1}, Kind{2, 8, 3},
                                           Kind{2, 16, 3}, Kind{3, 1, 1}, Kind{3, 2, 1},
                                           Kind{3, 4, 1}, Kind{3, 8, 1}, Kind{4, 8, 2},
                                           Kind{4, 16, 2}, Kind{6, 8, 4}, Kind{6, 16, 4}));

TEST(PngEncode, FailedWriteLeavesTheEarlierFileWhole) {
  TempDir dir;
  const std::string path = dir.File("dance.png");
  TPNGObject first;
  first.MakeBlank(6, 8, 4, 4);
  first.SavePngFile(path);
  const std::vector<std::uint8_t> before = ReadBytes(path);

  TPNGObject second;
  second.MakeBlank(6, 8, 300, 300);
  for (std::int32_t y = 0; y < 300; ++y) second.AlphaRow(y)[y] = 255;
  // The rows come to 300 * 1201 = 360,300 bytes, and deflate shrinks by at most about 1032 to 1,
  // so the new file cannot fit in 100 bytes.
  std::size_t room = 100;
  EXPECT_EQ(FailureTextOf([&] { second.SavePngFile(path, testing::DiskWithRoom(room)); }),
            kWriteFailureText);
  EXPECT_EQ(ReadBytes(path), before);
  // The listing shows that no partly written temporary file stays behind either.
  EXPECT_EQ(testing::ListFolder(dir.path()), std::vector<std::string>{"dance.png"});
}

TEST(PngEncode, RefusedSavesWriteNothing) {
  TempDir dir;
  const std::string path = dir.File("out.png");
  const std::string missing_folder = dir.File("no/such/out.png");
  TPNGObject empty;
  TPNGObject no_rows;
  no_rows.MakeBlank(6, 8, 5, 0);
  TPNGObject negative;
  // MakeBlank accepts a zero or negative size; it is the save that must refuse it.
  negative.MakeBlank(6, 8, -3, 4);
  TPNGObject palette_without_entries;
  palette_without_entries.MakeBlank(3, 8, 2, 2);
  TPNGObject fine;
  fine.MakeBlank(6, 8, 2, 2);

  EXPECT_EQ(FailureTextOf([&] { empty.SavePngFile(path); }), png_messages::kNoValidHeader);
  for (const TPNGObject* zero : {&no_rows, &negative}) {
    const std::string text = FailureTextOf([&] { zero->SavePngFile(path); });
    EXPECT_NE(text.find("could not be saved"), std::string::npos) << text;
  }
  EXPECT_EQ(FailureTextOf([&] { palette_without_entries.SavePngFile(path); }),
            png_messages::kInvalidPalette);
  EXPECT_TRUE(testing::ListFolder(dir.path()).empty());
  // This picture is valid, so the failure comes from creating the file, and its text names the
  // path and the system error.
  EXPECT_EQ(FailureTextOf([&] { fine.SavePngFile(missing_folder); }),
            CreateFailureText(missing_folder, ENOENT));
}

TEST(PngEncode, MakeBlankZeroesEverythingAndRestoresDefaults) {
  TPNGObject png;
  png.MakeBlank(3, 4, 3, 2);
  // These settings differ from the defaults, so the second MakeBlank has something to reset.
  png.SetCompressionLevel(2);
  png.Data().palette = {Rgb{1, 2, 3}};
  png.Data().has_trns = true;
  png.Data().trns = {0};
  png.Data().gamma[9] = 99;
  png.ColourRow(1)[0] = 0xFF;

  png.MakeBlank(4, 16, 3, 2);
  const Picture& p = png.Data();
  EXPECT_EQ(p.compression_level, 7);
  EXPECT_EQ(p.gamma, IdentityGamma());
  EXPECT_TRUE(p.palette.empty());
  EXPECT_FALSE(p.has_trns);
  EXPECT_TRUE(p.trns.empty());
  EXPECT_FALSE(p.interlaced);
  // One colour byte for each of 3 pixels is padded to a multiple of four. The loop below reads all
  // 4, so the padding must be zero too.
  EXPECT_EQ(png.ColourStride(), 4u);
  for (std::int32_t y = 0; y < 2; ++y) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(png.ColourRow(y)[i], 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(png.AlphaRow(y)[i], 0);
  }
}

TEST(PngEncode, MakeBlankRefusesPairsPngDoesNotAllow) {
  // The list mixes known colour types at depths they lack with types that do not exist, including
  // a negative one.
  const std::pair<int, int> invalid[] = {{0, 3}, {1, 8}, {2, 4}, {3, 16}, {4, 4},
                                         {5, 8}, {6, 2}, {7, 8}, {0, 32}, {-1, 8}};
  for (const auto& [type, depth] : invalid) {
    TPNGObject png;
    png.MakeBlank(6, 8, 2, 2);
    EXPECT_EQ(FailureTextOf([&] { png.MakeBlank(type, depth, 2, 2); }),
              png_messages::kInvalidImageType)
        << type << "/" << depth;
    EXPECT_EQ(png.PictureWidth(), 2);  // the picture is kept
  }
}

TEST(PngEncode, MakeBlankTooLargeRunsOutOfMemoryAndKeepsThePicture) {
  TPNGObject png;
  png.MakeBlank(2, 8, 3, 3);
  // At three colour bytes a pixel this needs about 1.4e19 bytes, beyond a signed 64-bit count, so
  // the size calculation itself is under test as well as the allocation.
  EXPECT_EQ(FailureTextOf([&] { png.MakeBlank(6, 16, INT32_MAX, INT32_MAX); }),
            png_messages::kOutOfMemory);
  EXPECT_EQ(png.PictureWidth(), 3);
  // The type is checked along with the width, since a half-finished call could have changed either
  // before failing.
  EXPECT_EQ(png.Type(), ColourType::kRgb);
}

}  // namespace
}  // namespace velmora
