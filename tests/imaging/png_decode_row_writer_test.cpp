// The row writers with vector instructions write every kind's rows byte for
// byte as the portable writers do: whole rows of every width around their
// blocks, and Adam7 pass rows, which they hand on.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/decode/png_decode_rows.h"
#include "imaging/png_format.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Kind {
  ColourType type;
  int depth;
};

constexpr Kind kKinds[] = {
    {ColourType::kGrey, 1},       {ColourType::kGrey, 2},     {ColourType::kGrey, 4},
    {ColourType::kGrey, 8},       {ColourType::kGrey, 16},    {ColourType::kGreyAlpha, 8},
    {ColourType::kGreyAlpha, 16}, {ColourType::kPalette, 1},  {ColourType::kPalette, 2},
    {ColourType::kPalette, 4},    {ColourType::kPalette, 8},  {ColourType::kRgb, 8},
    {ColourType::kRgb, 16},       {ColourType::kRgbAlpha, 8}, {ColourType::kRgbAlpha, 16},
};

struct Rows {
  Bytes colour, alpha;
  bool operator==(const Rows&) const = default;
};

// One row of `width` pixels written by `writer` from `src`, as pixel columns
// x0, x0 + dx, ... of a zeroed colour row and alpha row.
Rows Write(png_decode::RowWriter writer, const Kind& kind, const Bytes& src, std::uint32_t width,
           std::uint32_t x0, std::uint32_t dx) {
  const std::uint32_t count = width > x0 ? (width - x0 + dx - 1) / dx : 0;
  Rows rows{Bytes(ColourStride(kind.type, kind.depth, width), 0), Bytes(width, 0)};
  writer(src.data(), count, x0, dx, rows.colour.data(), rows.alpha.data(), IdentityGamma().data());
  return rows;
}

TEST(RowWriters, MatchThePortableWritersOnEveryKindAndWidth) {
  std::mt19937 rng(17);
  for (const Kind& kind : kKinds) {
    const png_decode::RowWriter fast = png_decode::RowWriterFor(kind.type, kind.depth, true);
    const png_decode::RowWriter portable = png_decode::PortableRowWriterFor(kind.type, kind.depth);
    const int bits = PngBitsPerPixel(static_cast<int>(kind.type), kind.depth);
    for (std::uint32_t width = 1; width <= 150; ++width) {
      // The unfiltered row with the slack the decoder's rows have after them.
      Bytes src(PngRowBytes(width, bits) + 16);
      for (std::uint8_t& b : src) b = static_cast<std::uint8_t>(rng());
      struct Place {
        std::uint32_t x0, dx;
      };
      for (const Place& p : {Place{0, 1}, Place{0, 8}, Place{4, 8}, Place{1, 2}}) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << static_cast<int>(kind.type) << ", depth " << kind.depth
                     << ", width " << width << ", x0 " << p.x0 << ", dx " << p.dx);
        ASSERT_EQ(Write(fast, kind, src, width, p.x0, p.dx),
                  Write(portable, kind, src, width, p.x0, p.dx));
      }
    }
  }
}

}  // namespace
}  // namespace velmora
