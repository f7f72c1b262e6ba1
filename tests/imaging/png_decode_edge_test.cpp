// Decoder edge cases: the gamma table, 16-bit high bytes, widened 2-bit grey,
// huge declared sizes, chunks of many megabytes, and the empty component.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <random>

#include "base/failure.h"
#include "base/memory_budget.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/adam7.h"
#include "tests/support/failure_text.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::Be32;
using testing::PngBuilder;
namespace msg = png_messages;
using Bytes = std::vector<std::uint8_t>;

TPNGObject Load(const Bytes& file) {
  testing::TempDir dir;
  testing::WriteBytes(dir.File("f.png"), file);
  TPNGObject png;
  png.LoadPngFile(dir.File("f.png"));
  return png;
}

// A one-pixel file of the given kind and raw pixel bytes, with optional chunks.
Bytes OnePixel(int type, int depth, const Bytes& pixel,
               const std::vector<std::pair<std::string, Bytes>>& chunks = {}) {
  return testing::MakePng(1, 1, depth, type, {pixel}, chunks);
}

Bytes Row(const std::uint8_t* p, std::size_t n) { return Bytes(p, p + n); }

TEST(PngDecodeGamma, TableValues) {
  EXPECT_EQ(GammaTableFor(100000)[128], 186);
  EXPECT_EQ(GammaTableFor(100000)[0], 0);
  EXPECT_EQ(GammaTableFor(100000)[255], 255);
  EXPECT_EQ(GammaTableFor(45455), IdentityGamma());
  EXPECT_EQ(GammaTableFor(0), IdentityGamma());
  // A brighter file gamma darkens: 200000 maps 128 to round(255 x (128/255)^(1/4.4)).
  EXPECT_EQ(GammaTableFor(200000)[128], 218);
}

// A one-pixel file with `before` ahead of its image data and a gAMA chunk of
// 100000 after it.
Bytes GammaAfterTheData(int type, const Bytes& pixel,
                        const std::vector<std::pair<std::string, Bytes>>& before = {}) {
  PngBuilder b;
  b.Signature().Ihdr(1, 1, 8, type);
  for (const auto& [name, data] : before) b.Chunk(name, data);
  Bytes raw(1 + pixel.size(), 0);  // filter byte 0, then the pixel
  std::copy(pixel.begin(), pixel.end(), raw.begin() + 1);
  return b.Idat(raw).Chunk("gAMA", Be32(100000)).Iend().data();
}

TEST(PngDecodeGamma, AppliesToColourSamplesAndPaletteButNeverToAlphaOrGrey) {
  struct Case {
    const char* name;
    Bytes file;
    Bytes colour;                             // first bytes of colour row 0
    int alpha;                                // alpha byte 0, or -1 without alpha rows
    std::optional<Rgb> drawn = std::nullopt;  // pixel 0 as CopyToBitmap draws it onto white
  };
  const auto gama = [](std::uint32_t g) { return std::pair<std::string, Bytes>{"gAMA", Be32(g)}; };
  const auto trns = [](const Bytes& t) { return std::pair<std::string, Bytes>{"tRNS", t}; };
  const Bytes plte = {128, 0, 255};
  const Rgb white{255, 255, 255};
  const std::vector<Case> cases = {
      {"RGB 100000", OnePixel(2, 8, {128, 0, 255}, {gama(100000)}), {255, 0, 186}, -1},
      {"RGB 45455", OnePixel(2, 8, {128, 0, 255}, {gama(45455)}), {255, 0, 128}, -1},
      {"RGB no gAMA", OnePixel(2, 8, {128, 7, 255}), {255, 7, 128}, -1},
      {"RGBA 100000", OnePixel(6, 8, {128, 128, 128, 128}, {gama(100000)}), {186, 186, 186}, 128},
      {"grey+alpha 100000", OnePixel(4, 8, {128, 128}, {gama(100000)}), {128}, 128},
      {"grey 100000", OnePixel(0, 8, {128}, {gama(100000)}), {128}, -1, Rgb{186, 186, 186}},
      // Grey levels and the transparent colour keep the table that was in
      // force when the image data and the tRNS chunk were read.
      {"grey, gAMA after the image data",
       GammaAfterTheData(0, {128}),
       {128},
       -1,
       Rgb{128, 128, 128}},
      {"RGB with its own colour in tRNS, gAMA after the image data",
       GammaAfterTheData(2, {128, 0, 255}, {trns({0, 128, 0, 0, 0, 255})}),
       {255, 0, 128},
       -1,
       white},
      {"grey with its own level in tRNS, gAMA after the image data",
       GammaAfterTheData(0, {128}, {trns({0, 128})}),
       {128},
       -1,
       white},
      {"RGB with tRNS, then gAMA, then the image data",
       OnePixel(2, 8, {128, 0, 255}, {trns({0, 128, 0, 0, 0, 255}), gama(100000)}),
       {255, 0, 186},
       -1,
       Rgb{186, 0, 255}},
      {"RGB with gAMA, then tRNS, then the image data",
       OnePixel(2, 8, {128, 0, 255}, {gama(100000), trns({0, 128, 0, 0, 0, 255})}),
       {255, 0, 186},
       -1,
       white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject png = Load(c.file);
    EXPECT_EQ(Row(png.ColourRow(0), c.colour.size()), c.colour);
    if (c.alpha < 0) {
      EXPECT_EQ(png.AlphaRow(0), nullptr);
    } else {
      EXPECT_EQ(png.AlphaRow(0)[0], c.alpha);
    }
    if (c.drawn) {
      Bitmap bitmap;
      png.CopyToBitmap(bitmap);
      const std::uint8_t* p = bitmap.Row(0);
      EXPECT_EQ((Rgb{p[2], p[1], p[0]}), *c.drawn);
    }
  }
  // The table acts on what follows the gAMA chunk.
  TPNGObject before = Load(OnePixel(3, 8, {0}, {gama(100000), {"PLTE", plte}}));
  EXPECT_EQ(before.Data().palette.at(0), (Rgb{186, 0, 255}));
  TPNGObject after = Load(OnePixel(3, 8, {0}, {{"PLTE", plte}, gama(100000)}));
  EXPECT_EQ(after.Data().palette.at(0), (Rgb{128, 0, 255}));
  EXPECT_EQ(after.Data().gamma[128], 186);
}

TEST(PngDecodeSixteenBit, EachByteIsTheSamplesHighByte) {
  struct Case {
    int type;
    Bytes pixel;
    Bytes colour;
    int alpha;
  };
  const std::vector<Case> cases = {
      {0, {0xAB, 0xCD}, {0xAB}, -1},
      {4, {0xAB, 0xCD, 0x12, 0x34}, {0xAB}, 0x12},
      {2, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {0x9A, 0x56, 0x12}, -1},
      {6, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, {0x9A, 0x56, 0x12}, 0xDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TPNGObject png = Load(OnePixel(c.type, 16, c.pixel));
    EXPECT_EQ(Row(png.ColourRow(0), c.colour.size()), c.colour);
    if (c.alpha >= 0) {
      EXPECT_EQ(png.AlphaRow(0)[0], c.alpha);
    }
  }
}

// Packs samples at `bits` each, leftmost in the high bits.
Bytes Pack(const std::vector<unsigned>& samples, int bits) {
  Bytes out((samples.size() * bits + 7) / 8, 0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    out[i * bits / 8] |= static_cast<std::uint8_t>(samples[i] << (8 - bits - (i * bits) % 8));
  }
  return out;
}

// Raw image data (filter 0 on every row) of a one-channel image, plain or in Adam7 passes.
Bytes RawData(const std::vector<std::vector<unsigned>>& image, int bits, bool adam7) {
  Bytes raw;
  for (const testing::RawPass& p : testing::RawPasses(adam7)) {
    for (std::size_t y = p.y0; y < image.size(); y += p.dy) {
      std::vector<unsigned> row;
      for (std::size_t x = p.x0; x < image[y].size(); x += p.dx) row.push_back(image[y][x]);
      if (row.empty()) continue;
      raw.push_back(0);
      const Bytes packed = Pack(row, bits);
      raw.insert(raw.end(), packed.begin(), packed.end());
    }
  }
  return raw;
}

TEST(PngDecodeGreyTwoBit, LevelsWidenToFourBitIndicesInterlacedOrNot) {
  // 11 x 9 so that every Adam7 pass is present and the rows end mid-byte.
  std::vector<std::vector<unsigned>> image(9, std::vector<unsigned>(11));
  for (std::size_t y = 0; y < image.size(); ++y) {
    for (std::size_t x = 0; x < image[y].size(); ++x) image[y][x] = (x + 3 * y) % 4;
  }
  for (bool adam7 : {false, true}) {
    SCOPED_TRACE(adam7);
    PngBuilder b;
    b.Signature().Ihdr(11, 9, 2, 0, adam7 ? 1 : 0).Idat(RawData(image, 2, adam7)).Iend();
    TPNGObject png = Load(b.data());
    EXPECT_EQ(png.ColourStride(), 8u);
    for (std::size_t y = 0; y < image.size(); ++y) {
      std::vector<unsigned> want;
      for (unsigned s : image[y]) want.push_back(5 * s);  // indices 0, 5, 10, 15
      ASSERT_EQ(Row(png.ColourRow(static_cast<std::int32_t>(y)), 8),
                [&] {
                  Bytes row = Pack(want, 4);
                  row.resize(8, 0);
                  return row;
                }())
          << "row " << y;
    }
  }
}

// AddressSanitizer's allocator writes shadow memory for every byte it hands
// out, so resident size says nothing about the decoder under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRssMeaningful = false;
#else
constexpr bool kRssMeaningful = true;
#endif

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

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

// The file is read a chunk at a time: a single IDAT of several megabytes
// (stored, not compressed) arrives whole, and one cut inside it, or a length
// that promises more than the file holds, is a CRC failure.
TEST(PngDecodeLargeChunk, ChunkOfMegabytesDecodesAndACutInsideItFails) {
  constexpr std::uint32_t kSide = 1024;
  std::mt19937 random(7);
  Bytes raw;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    raw.push_back(0);
    for (std::uint32_t i = 0; i < kSide * 4; ++i)
      raw.push_back(static_cast<std::uint8_t>(random()));
  }
  const Bytes stored = testing::Deflate(raw, 0);
  ASSERT_GT(stored.size(), 4u << 20);
  auto file = [&] {
    return PngBuilder().Signature().Ihdr(kSide, kSide, 8, 6).Chunk("IDAT", stored);
  };

  const TPNGObject png = Load(file().Iend().data());
  for (std::uint32_t y : {0u, 511u, 1023u}) {
    const std::uint8_t* in = raw.data() + y * (kSide * 4 + 1) + 1;
    for (std::uint32_t x : {0u, 700u, 1023u}) {
      const std::uint8_t* colour = png.ColourRow(static_cast<std::int32_t>(y)) + 3 * x;
      EXPECT_EQ(Bytes(colour, colour + 3), (Bytes{in[4 * x + 2], in[4 * x + 1], in[4 * x]}));
      EXPECT_EQ(png.AlphaRow(static_cast<std::int32_t>(y))[x], in[4 * x + 3]);
    }
  }

  const Bytes cut = file().Truncate(stored.size() / 2).data();
  EXPECT_EQ(testing::FailureTextOf([&] { Load(cut); }), msg::kCrcError);
  const Bytes promising = PngBuilder()
                              .Signature()
                              .Ihdr(kSide, kSide, 8, 6)
                              .Bytes(Be32(0x7FFFFFFFu))
                              .Bytes({'I', 'D', 'A', 'T'})
                              .Bytes(stored)
                              .data();
  EXPECT_EQ(testing::FailureTextOf([&] { Load(promising); }), msg::kCrcError);
}

TEST(PngDecodeEmpty, RowAccessFailsWhileEmpty) {
  TPNGObject fresh;
  TPNGObject cleared;
  cleared.LoadPngFile(testing::PngSuiteFile("basn6a08.png"));
  cleared.CreateEmptyImage();
  for (TPNGObject* png : {&fresh, &cleared}) {
    EXPECT_EQ(png->PictureWidth(), 0);
    EXPECT_EQ(png->PictureHeight(), 0);
    for (auto access :
         {+[](TPNGObject& p) { p.ColourRow(0); }, +[](TPNGObject& p) { p.AlphaRow(0); },
          +[](TPNGObject& p) { std::as_const(p).AlphaRow(0); }}) {
      try {
        access(*png);
        ADD_FAILURE() << "row given";
      } catch (const Failure& f) {
        EXPECT_EQ(f.Text(), msg::kNoValidHeader);
      }
    }
  }
}

TEST(PngDecodeKinds, AlphaRowsOnlyForAlphaKindsAndTransparencyBytesAsRead) {
  const std::vector<std::pair<std::string, bool>> files = {
      {"basn0g08.png", false}, {"basn2c08.png", false}, {"basn3p08.png", false},
      {"basn4a08.png", true},  {"basn6a16.png", true},  {"tbrn2c08.png", false}};
  for (const auto& [name, has_alpha] : files) {
    SCOPED_TRACE(name);
    TPNGObject png;
    png.LoadPngFile(testing::PngSuiteFile(name));
    EXPECT_EQ(png.AlphaRow(png.PictureHeight() - 1) != nullptr, has_alpha);
  }
  TPNGObject trns = Load(OnePixel(2, 8, {1, 2, 3}, {{"tRNS", {0, 1, 0, 2, 0, 3}}}));
  EXPECT_TRUE(trns.Data().has_trns);
  EXPECT_EQ(trns.Data().trns, (Bytes{0, 1, 0, 2, 0, 3}));
  EXPECT_FALSE(Load(OnePixel(2, 8, {1, 2, 3})).Data().has_trns);
}

}  // namespace
}  // namespace velmora
