// Every PngSuite file: the good ones decode to the rows an independent
// decoder gives, the interlaced ones to the rows of their plain twins, and
// the broken ones fail with the right text.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "base/failure.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/imaging/png_decode_layout.h"
#include "tests/support/png_oracle.h"
#include "tests/support/pngsuite.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::PngSuiteFile;
namespace msg = png_messages;

std::vector<std::string> SuiteFiles(bool broken) {
  return testing::PngSuiteNames(
      [broken](const std::string& name) { return testing::IsBrokenSuiteFile(name) == broken; });
}

std::vector<std::uint8_t> ColourBytes(const TPNGObject& png) {
  const auto* p = png.Data().colour.data();
  return {p, p + png.ColourStride() * static_cast<std::size_t>(png.PictureHeight())};
}
std::vector<std::uint8_t> AlphaBytes(const TPNGObject& png) {
  if (png.Data().alpha.empty()) return {};
  const auto* p = png.Data().alpha.data();
  return {p, p + static_cast<std::size_t>(png.PictureWidth()) * png.PictureHeight()};
}

class GoodSuiteFile : public ::testing::TestWithParam<std::string> {};

TEST_P(GoodSuiteFile, DecodesToTheOracleRows) {
  const std::string path = PngSuiteFile(GetParam());
  TPNGObject png;
  ASSERT_NO_THROW(png.LoadPngFile(path));
  const testing::OracleImage oracle = testing::OracleDecode(path);
  const std::uint32_t g = testing::GammaValueOf(testing::ReadBytes(path));
  const auto gamma = GammaTableFor(g);

  EXPECT_TRUE(png.HasHeader());
  EXPECT_EQ(png.PictureWidth(), static_cast<std::int32_t>(oracle.width));
  EXPECT_EQ(png.PictureHeight(), static_cast<std::int32_t>(oracle.height));
  EXPECT_EQ(static_cast<int>(png.Type()), oracle.colour_type);
  EXPECT_EQ(png.BitDepth(), oracle.bit_depth);
  EXPECT_EQ(png.Interlaced(), oracle.interlaced);
  EXPECT_EQ(png.Data().gamma, gamma);

  const testing::ExpectedRows want = testing::ExpectRows(oracle, gamma);
  ASSERT_EQ(png.ColourStride(), want.stride);
  EXPECT_EQ(ColourBytes(png), want.colour);
  EXPECT_EQ(AlphaBytes(png), want.alpha);
  EXPECT_EQ(png.AlphaRow(0) != nullptr, png.Data().HasAlphaRows());

  if (oracle.colour_type == 3) {
    // Palette entries carry the gamma table; every pixel's index finds its colour.
    const auto& palette = png.Data().palette;
    for (std::size_t i = 0; i < static_cast<std::size_t>(oracle.width) * oracle.height; ++i) {
      const std::uint16_t index = oracle.samples[i];
      ASSERT_LT(index, palette.size()) << "pixel " << i;
      const Rgb expect{gamma[oracle.rgba[4 * i] >> 8], gamma[oracle.rgba[4 * i + 1] >> 8],
                       gamma[oracle.rgba[4 * i + 2] >> 8]};
      ASSERT_EQ(palette[index], expect) << "pixel " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PngSuite, GoodSuiteFile, ::testing::ValuesIn(SuiteFiles(false)),
                         testing::PngSuiteRowName);

TEST(PngSuiteCorpus, IsThere) { EXPECT_GT(testing::PngSuiteNames().size(), 150u); }

class InterlacedSuiteFile : public ::testing::TestWithParam<std::string> {};

TEST_P(InterlacedSuiteFile, DecodesToTheRowsOfItsPlainTwin) {
  const std::string& name = GetParam();
  TPNGObject interlaced, plain;
  interlaced.LoadPngFile(PngSuiteFile(name));
  plain.LoadPngFile(PngSuiteFile("basn" + name.substr(4)));
  EXPECT_TRUE(interlaced.Interlaced());
  EXPECT_FALSE(plain.Interlaced());
  ASSERT_EQ(interlaced.ColourStride(), plain.ColourStride());
  EXPECT_EQ(ColourBytes(interlaced), ColourBytes(plain));
  EXPECT_EQ(AlphaBytes(interlaced), AlphaBytes(plain));
  EXPECT_EQ(interlaced.Data().palette, plain.Data().palette);
}

INSTANTIATE_TEST_SUITE_P(PngSuite, InterlacedSuiteFile,
                         ::testing::ValuesIn(testing::PngSuiteNames([](const std::string& name) {
                           return name.starts_with("basi");
                         })),
                         testing::PngSuiteRowName);

// The fault of each broken file, as the suite's names describe it.
const std::map<std::string, std::string>& BrokenFileTexts() {
  static const std::map<std::string, std::string> texts = {
      {"xs1n0g01.png", msg::kInvalidSignature},  // signature byte 1 changed
      {"xs2n0g01.png", msg::kInvalidSignature},  // signature byte 2 changed
      {"xs4n0g01.png", msg::kInvalidSignature},  // signature byte 4 changed
      {"xs7n0g01.png", msg::kInvalidSignature},  // signature byte 7 changed
      {"xcrn0g04.png", msg::kInvalidSignature},  // CR turned into CR LF
      {"xlfn0g04.png", msg::kInvalidSignature},  // LF turned into CR LF
      {"xhdn0g08.png", msg::kCrcError},          // IHDR CRC wrong
      {"xcsn0g01.png", msg::kCrcError},          // IDAT CRC wrong
      {"xc1n0g08.png", msg::kIhdrCorrupted},     // colour type 1
      {"xc9n2c08.png", msg::kIhdrCorrupted},     // colour type 9
      {"xd0n2c08.png", msg::kIhdrCorrupted},     // bit depth 0
      {"xd3n2c08.png", msg::kIhdrCorrupted},     // bit depth 3
      {"xd9n2c08.png", msg::kIhdrCorrupted},     // bit depth 99
      {"xdtn0g01.png", msg::kNoImageData},       // no IDAT chunk
  };
  return texts;
}

class BrokenSuiteFile : public ::testing::TestWithParam<std::string> {};

TEST_P(BrokenSuiteFile, FailsWithItsText) {
  const std::string& name = GetParam();
  const auto it = BrokenFileTexts().find(name);
  ASSERT_NE(it, BrokenFileTexts().end()) << "a broken file without an expected text";
  TPNGObject png;
  try {
    png.LoadPngFile(PngSuiteFile(name));
    ADD_FAILURE() << "decoded";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Text(), it->second);
  }
  // Failures before an accepted header leave the component empty.
  if (it->second != msg::kNoImageData && it->second != msg::kCrcError) {
    EXPECT_FALSE(png.HasHeader());
    EXPECT_EQ(png.PictureWidth(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(PngSuite, BrokenSuiteFile, ::testing::ValuesIn(SuiteFiles(true)),
                         testing::PngSuiteRowName);

}  // namespace
}  // namespace velmora
