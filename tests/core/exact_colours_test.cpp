// Exact colours: palette and 1, 2 and 4-bit grey sheets exported in their
// decoded colours (gamma applied) rather than the preview copy's reduced
// ones, checked against libpng's decode of every such PngSuite file.
#include "core/exact_colours.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/dance_export.h"
#include "imaging/picture.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/pngsuite.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::FindChunk;
using Bytes = std::vector<std::uint8_t>;

// Palette files and grey files of 1, 2 and 4 bits, the corrupt ones left out.
bool ReducedSuiteFile(const std::string& name) {
  // The name is tested first, so a file known to be corrupt never reaches the decoder.
  if (testing::IsBrokenSuiteFile(name)) return false;
  const testing::OracleImage image = testing::OracleDecode(testing::PngSuiteFile(name));
  return image.colour_type == 3 || (image.colour_type == 0 && image.bit_depth < 8);
}

// Evaluated while the parameterised tests are registered, before any of them runs, so a throw that
// escaped for one file would lose the whole list.
std::vector<std::string> ReducedSuiteNames() {
  std::vector<std::string> names;
  for (const std::string& name : testing::PngSuiteNames()) {
    try {
      if (ReducedSuiteFile(name)) names.push_back(name);
    } catch (const std::exception&) {
      // libpng refuses it: not a file of the suite's decodable set.
    }
  }
  return names;
}

class ExactColourSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(ExactColourSuite, ExportsTheDecodedColours) {
  const std::string path = testing::PngSuiteFile(GetParam());
  const testing::OracleImage oracle = testing::OracleDecode(path);
  const Bytes file = testing::ReadBytes(path);
  const std::optional<Bytes> gama = FindChunk(file, "gAMA");
  // gAMA holds a four-byte big-endian number: 00 00 B1 8F gives 45455. A missing chunk or one of
  // another length passes 0. The first byte is widened before its shift by 24, which could
  // overflow a signed int.
  const std::array<std::uint8_t, 256> gamma = GammaTableFor(
      gama && gama->size() == 4
          ? (std::uint32_t{(*gama)[0]} << 24) | ((*gama)[1] << 16) | ((*gama)[2] << 8) | (*gama)[3]
          : 0);
  // Without a tRNS chunk this is empty, and both transparency tests below then leave every pixel
  // opaque.
  const Bytes trns = FindChunk(file, "tRNS").value_or(Bytes{});

  BasePatternSheet sheet;
  sheet.LoadSheet(path);
  if (sheet.IsAlphaSheet()) GTEST_SKIP() << "not a sheet of the key-colour path";
  testing::TempDir dir;
  ExportInputs inputs;
  inputs.folder = dir.path();
  inputs.count_h_text = "1";
  inputs.count_v_text = "1";
  // With a 1 x 1 grid the whole sheet is cell 0, and the eight zeros place it eight times side by
  // side, hence the width of 8 times the sheet's.
  inputs.editor_lines = {"a 0 0 0 0 0 0 0 0"};
  inputs.exact_colours = true;
  ASSERT_EQ(ExportDance(inputs, sheet, [](const std::string&) {}).kind, ExportOutcome::Kind::kDone);
  const testing::OracleImage dance = testing::OracleDecode(dir.File("dance.png"));
  ASSERT_EQ(dance.width, 8 * oracle.width);

  std::size_t compared = 0;
  for (std::uint32_t y = 0; y < oracle.height; ++y) {
    for (std::uint32_t x = 0; x < oracle.width; ++x) {
      const std::size_t pixel = std::size_t{y} * oracle.width + x;
      // The raw sample, before any colour lookup: a palette index for colour type 3, a grey level
      // for type 0.
      const unsigned sample = oracle.samples[pixel];
      // Transparent and half-transparent pixels show the white they are
      // drawn onto; only opaque ones carry their own colour.
      bool opaque = true;
      // A palette's tRNS has one alpha byte per entry and may stop early: with two bytes, index 3
      // has no alpha of its own and stays opaque.
      if (oracle.colour_type == 3 && sample < trns.size()) opaque = trns[sample] == 255;
      if (oracle.colour_type == 0 && trns.size() >= 2) {
        // For grey, tRNS is one big-endian 16-bit level: bytes 0, 1 make just the pixels of sample
        // 1 transparent.
        opaque = sample != ((unsigned{trns[0]} << 8) | trns[1]);
      }
      if (!opaque) continue;
      const std::uint16_t* want = &oracle.rgba[pixel * 4];
      // Reads the leftmost of the eight copies, so x and y carry over unchanged, but the row
      // stride is the dance sheet's own width.
      const std::uint16_t* got = &dance.rgba[(std::size_t{y} * dance.width + x) * 4];
      for (int ch = 0; ch < 3; ++ch) {
        // Channels are 16 bits wide and the high byte is the 8-bit value. Gamma is applied to the
        // expected side only, since the export has already applied it.
        ASSERT_EQ(got[ch] >> 8, gamma[want[ch] >> 8]) << x << "," << y << " channel " << ch;
      }
      ++compared;
    }
  }
  // Fails a file whose pixels were all skipped, which would otherwise pass without one comparison.
  EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(PngSuite, ExactColourSuite, ::testing::ValuesIn(ReducedSuiteNames()),
                         testing::PngSuiteRowName);

// An RGB 30, 160, 90 in an 8-bit palette sheet: reduced to a halftone colour
// by default, kept with exact colours; the hint names the reduction.
TEST(ExactColours, KeepsAPaletteColourThatTheDefaultReduces) {
  testing::TempDir dir;
  const std::string path = dir.File("palette.png");
  testing::WriteBytes(
      path, testing::MakePng(2, 1, 8, 3, {{0, 1}}, {{"PLTE", {255, 0, 255, 30, 160, 90}}}));
  BasePatternSheet sheet;
  sheet.LoadSheet(path);
  EXPECT_EQ(ReducedColoursNote(sheet),
            "palette sheet: the export reduces its colours to 256 halftone colours");
  for (const bool exact : {false, true}) {
    // Two cells across a sheet of 2 x 1 make each cell one pixel, so index 1 picks the second
    // pixel, palette entry 1, which is 30, 160, 90.
    ExportInputs inputs{dir.path(), "2", "1", {"a 1 1 1 1 1 1 1 1"}};
    inputs.exact_colours = exact;
    ASSERT_EQ(ExportDance(inputs, sheet, [](const std::string&) {}).kind,
              ExportOutcome::Kind::kDone);
    const testing::OracleImage dance = testing::OracleDecode(dir.File("dance.png"));
    const Rgb got{static_cast<std::uint8_t>(dance.rgba[0] >> 8),
                  static_cast<std::uint8_t>(dance.rgba[1] >> 8),
                  static_cast<std::uint8_t>(dance.rgba[2] >> 8)};
    if (exact) {
      EXPECT_EQ(got, (Rgb{30, 160, 90}));
    } else {
      // Shows that the reduction really changes this colour; if it did not, the two modes could
      // not be told apart.
      EXPECT_NE(got, (Rgb{30, 160, 90}));
      EXPECT_EQ(got, Reduce(TableForDepth(8), Rgb{30, 160, 90}));
    }
    EXPECT_EQ(dance.rgba[3], 65535);
  }
}

TEST(ExactColours, NoNoteWhereColoursAreKept) {
  testing::TempDir dir;
  const std::string rgb = dir.File("rgb.png");
  testing::WriteBytes(rgb, testing::MakePng(1, 1, 8, 2, {{30, 160, 90}}));
  BasePatternSheet sheet;
  sheet.LoadSheet(rgb);
  EXPECT_FALSE(ReducedColoursNote(sheet).has_value());
  EXPECT_EQ(ExactColourCopy(sheet), nullptr);
  const std::string grey = dir.File("grey.png");
  // 0x1B is 00 01 10 11 in bits: at 2 bits a pixel the two pixels are levels 0 and 1, and the rest
  // is padding.
  testing::WriteBytes(grey, testing::MakePng(2, 1, 2, 0, {{0x1B}}));
  sheet.LoadSheet(grey);
  EXPECT_EQ(ReducedColoursNote(sheet),
            "grey sheet of 2 bits: the export reduces its colours to the 16 standard colours");
}

}  // namespace
}  // namespace velmora
