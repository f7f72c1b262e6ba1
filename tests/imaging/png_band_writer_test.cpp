// A PNG written a band at a time is the very file the whole picture makes:
// the same rows, however they are cut into bands, give the same bytes.
#include "imaging/png_band_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "imaging/tpng_object.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

struct BandCase {
  const char* label;
  int colour_type;
  int bit_depth;
  int level;
  std::int32_t band_rows;  // the last band may hold fewer
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.label; }

// Scrambled but repeatable bytes in 0 to 63, each thrice: deflate finds matches.
std::uint8_t Scrambled(std::size_t i) {
  std::uint32_t h = static_cast<std::uint32_t>(i / 3) * 2654435761u;
  return static_cast<std::uint8_t>((h ^ (h >> 15)) & 0x3F);
}

// A picture of that kind whose every stored byte (colour and alpha rows) is
// Scrambled, with a palette of 16 entries where it has one.
TPNGObject ScrambledPicture(const BandCase& c, std::int32_t width, std::int32_t height) {
  TPNGObject png;
  png.MakeBlank(c.colour_type, c.bit_depth, width, height);
  png.SetCompressionLevel(c.level);
  if (c.colour_type == 3) {
    for (int i = 0; i < 16; ++i) {
      png.Data().palette.push_back(Rgb{static_cast<std::uint8_t>(i * 16), 3, 200});
    }
  }
  Picture& p = png.Data();
  std::size_t at = 0;
  // Any 4-bit index names one of the 16 palette entries, or a grey level at depth 2.
  for (std::size_t i = 0; i < p.colour.size(); ++i) p.colour.data()[i] = Scrambled(at++);
  for (std::size_t i = 0; i < p.alpha.size(); ++i) p.alpha.data()[i] = Scrambled(at++);
  return png;
}

class PngBandWriterTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(PngBandWriterTest, BandsGiveTheBytesOfTheWholePicture) {
  const BandCase& c = GetParam();
  const std::int32_t width = 57, height = 41;
  const TPNGObject whole = ScrambledPicture(c, width, height);
  const testing::TempDir dir;
  whole.SavePngFile(dir.File("whole.png"));

  // The same rows, copied a band at a time into one band picture.
  TPNGObject band = ScrambledPicture(c, width, c.band_rows);
  const Picture& from = whole.Data();
  Picture& into = band.Data();
  AtomicFile file(dir.File("bands.png"));
  PngBandWriter writer(file, into, height);
  for (std::int32_t top = 0; top < height; top += c.band_rows) {
    const std::int32_t rows = std::min(c.band_rows, height - top);
    const auto first = static_cast<std::size_t>(top);
    std::memcpy(into.colour.data(), from.colour.data() + first * from.colour_stride,
                static_cast<std::size_t>(rows) * from.colour_stride);
    if (!from.alpha.empty()) {
      std::memcpy(into.alpha.data(), from.alpha.data() + first * width,
                  static_cast<std::size_t>(rows) * width);
    }
    writer.WriteRows(into, rows);
  }
  writer.Finish();
  file.Commit();

  EXPECT_EQ(testing::ReadBytes(dir.File("bands.png")), testing::ReadBytes(dir.File("whole.png")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngBandWriterTest,
                         ::testing::Values(BandCase{"rgba8_level9_bands_of_1", 6, 8, 9, 1},
                                           BandCase{"rgba8_level9_bands_of_7", 6, 8, 9, 7},
                                           BandCase{"rgba8_level9_one_band", 6, 8, 9, 41},
                                           BandCase{"rgba16_level1_bands_of_6", 6, 16, 1, 6},
                                           BandCase{"rgb8_level0_bands_of_5", 2, 8, 0, 5},
                                           BandCase{"palette4_level6_bands_of_4", 3, 4, 6, 4},
                                           BandCase{"grey2_level9_bands_of_3", 0, 2, 9, 3}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace velmora
