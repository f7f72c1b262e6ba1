// Every PngSuite picture drawn onto white, checked pixel by pixel against a
// rendering worked out independently from libpng's decode of the same file.
#include <gtest/gtest.h>

#include <optional>

#include "base/failure.h"
#include "imaging/tpng_object.h"
#include "tests/support/pixel_grid.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/pngsuite.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::FindChunk;
using Bytes = std::vector<std::uint8_t>;

// What a pixel of the file should look like in a preview drawn onto white,
// from the decoded samples and the file's gAMA, PLTE and tRNS chunks.
class ExpectedPreview {
 public:
  // Settles once for the whole file whether pixels are blended, which colour is the key and which
  // depth is used, so that At() only has to look at one pixel. The image is kept by reference and
  // must outlive this object.
  ExpectedPreview(const testing::OracleImage& image, const Bytes& file) : image_(image) {
    const auto gama = FindChunk(file, "gAMA");
    // The chunk is a four-byte number with its high byte first. A missing chunk or one of another
    // length is taken as 0.
    gamma_ = GammaTableFor(gama && gama->size() == 4
                               ? (std::uint32_t{(*gama)[0]} << 24) | ((*gama)[1] << 16) |
                                     ((*gama)[2] << 8) | (*gama)[3]
                               : 0);
    const auto trns = FindChunk(file, "tRNS");
    if (trns) trns_ = *trns;
    const int d = image.bit_depth;
    const int type = image.colour_type;
    if (type == 4 || type == 6) {
      partial_ = true;
    } else if (type == 3 && trns) {
      int below = 0, zero_at = -1;
      for (std::size_t i = 0; i < trns_.size(); ++i) {
        if (trns_[i] < 255) ++below;
        if (trns_[i] == 0) zero_at = static_cast<int>(i);
      }
      // A lone entry below 255 that is also 0 is a colour key; anything else is blended. For
      // example {255, 0} gives a key at entry 1, while {0, 128} has two entries below 255 and
      // {128} has no zero.
      partial_ = !(below == 1 && zero_at >= 0);
      if (!partial_) {
        const auto plte = FindChunk(file, "PLTE");
        const std::size_t k = static_cast<std::size_t>(zero_at) * 3;
        // A clear entry past the end of PLTE leaves the key unset, so every pixel is drawn.
        if (plte && k + 2 < plte->size()) {
          // The key goes through the gamma table because At() compares it with corrected colours.
          key_ = Rgb{gamma_[(*plte)[k]], gamma_[(*plte)[k + 1]], gamma_[(*plte)[k + 2]]};
        }
      }
    } else if (type == 0 && trns_.size() >= 2) {
      const auto level = Level((trns_[0] << 8) | trns_[1]);
      // A sample too large for the depth has no level, and then no pixel is transparent.
      if (level) key_ = Rgb{*level, *level, *level};
    } else if (type == 2 && trns_.size() >= 6) {
      // Colour samples keep their value (their high byte at 16 bits) before gamma.
      auto channel = [&](std::size_t at) -> std::optional<std::uint8_t> {
        const unsigned v = (trns_[at] << 8) | trns_[at + 1];
        if (d == 16) return gamma_[v >> 8];
        if (v > 255) return std::nullopt;
        return gamma_[v];
      };
      const auto r = channel(0), g = channel(2), b = channel(4);
      if (r && g && b) key_ = Rgb{*r, *g, *b};
    }
    // Blending needs 24 bits. Otherwise depths 2 and 4 share the 16-colour table, and at 8 bits
    // only palettes are reduced.
    depth_ = partial_ ? 24 : d == 1 ? 1 : d <= 4 ? 4 : type == 3 ? 8 : 24;
  }

  int Depth() const { return depth_; }

  Rgb At(std::size_t pixel) const {
    const std::uint16_t* rgba = &image_.rgba[pixel * 4];
    const int type = image_.colour_type;
    Rgb c;
    std::uint8_t alpha = 255;
    if (type == 0) {
      // The optional is read unchecked, which relies on decoded samples always fitting the
      // picture's bit depth.
      const std::uint8_t level = *Level(image_.samples[pixel]);
      c = Rgb{level, level, level};
    } else if (type == 4) {
      const auto grey = static_cast<std::uint8_t>(rgba[0] >> 8);  // stored, no gamma
      c = Rgb{grey, grey, grey};
    } else {
      c = Rgb{gamma_[rgba[0] >> 8], gamma_[rgba[1] >> 8], gamma_[rgba[2] >> 8]};
    }
    if (type == 4 || type == 6) alpha = static_cast<std::uint8_t>(rgba[3] >> 8);
    if (type == 3 && partial_) {
      const std::size_t index = image_.samples[pixel];
      // The chunk may be shorter than the palette; entries it does not reach are opaque.
      alpha = index < trns_.size() ? trns_[index] : 255;
    }
    if (!partial_) {
      // The key is compared before the reduction, so a different colour that lands on the same
      // table entry is still drawn.
      if (key_ && c == *key_) return Rgb{255, 255, 255};
      return Reduce(TableForDepth(depth_), c);
    }
    auto blend = [alpha](int v) {
      return static_cast<std::uint8_t>((v * alpha + 255 * (255 - alpha) + 255) / 256);
    };
    return Rgb{blend(c.r), blend(c.g), blend(c.b)};
  }

 private:
  // The gamma-corrected level of a grey sample, none when the depth cannot hold it.
  std::optional<std::uint8_t> Level(unsigned sample) const {
    const int d = image_.bit_depth;
    if (d == 16) return gamma_[sample >> 8];
    if (sample >= (1u << d)) return std::nullopt;
    // Spreads the sample over 0 to 255 before correction: at depth 2, sample 2 gives 2 * 255 / 3 =
    // 170.
    return gamma_[sample * 255 / ((1u << d) - 1)];
  }

  const testing::OracleImage& image_;
  std::array<std::uint8_t, 256> gamma_{};
  Bytes trns_;
  bool partial_ = false;
  std::optional<Rgb> key_;
  int depth_ = 24;
};

class RenderPngSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(RenderPngSuite, DrawsAsItsSamplesSay) {
  const std::string path = testing::PngSuiteFile(GetParam());
  const testing::OracleImage oracle = testing::OracleDecode(path);
  const ExpectedPreview expected(oracle, testing::ReadBytes(path));

  TPNGObject png;
  png.LoadPngFile(path);
  EXPECT_EQ(png.RenderDepth(), expected.Depth());
  Bitmap preview;
  png.CopyToBitmap(preview);
  EXPECT_EQ(preview.Depth(), expected.Depth());
  // The depth has been checked by now, and the loop below reads three bytes a pixel, so the bitmap
  // is brought to 24 bits first.
  preview.SetDepth(24);
  // These assertions end the test on a wrong size, since the loops take their bounds from the
  // oracle and would otherwise read past the bitmap's rows.
  ASSERT_EQ(preview.Width(), static_cast<std::int32_t>(oracle.width));
  ASSERT_EQ(preview.Height(), static_cast<std::int32_t>(oracle.height));
  int mismatches = 0;
  // Both loops stop after three mismatches, so a picture drawn wrongly throughout does not flood
  // the log.
  for (std::uint32_t y = 0; y < oracle.height && mismatches < 3; ++y) {
    const std::uint8_t* row = preview.Row(static_cast<std::int32_t>(y));
    for (std::uint32_t x = 0; x < oracle.width && mismatches < 3; ++x) {
      const Rgb got{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
      const Rgb want = expected.At(std::size_t{y} * oracle.width + x);
      if (got != want) {
        ++mismatches;
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << ::testing::PrintToString(got)
                      << " instead of " << ::testing::PrintToString(want);
      }
    }
  }
}

// Every good file but the suite's own title picture.
INSTANTIATE_TEST_SUITE_P(PngSuite, RenderPngSuite,
                         ::testing::ValuesIn(testing::PngSuiteNames([](const std::string& name) {
                           return !testing::IsBrokenSuiteFile(name) && name != "PngSuite.png";
                         })),
                         testing::PngSuiteRowName);

}  // namespace
}  // namespace velmora
