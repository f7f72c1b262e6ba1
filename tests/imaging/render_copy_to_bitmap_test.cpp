// Drawing pictures into the preview bitmap: transparency kinds, rendering
// depths, reduction to the fixed tables, colour keys and blending.
#include <gtest/gtest.h>

#include <functional>

#include "base/failure.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/pixel_grid.h"

namespace velmora {
namespace {

using testing::FromGrid;

// Rows are read as three bytes a pixel, blue first, so p[2] is red. The tests here also use this
// on bitmaps whose Depth() is 1, 4 or 8, so they count on Row() having this layout at those depths
// too.
Rgb PixelAt(const Bitmap& bitmap, std::int32_t x, std::int32_t y) {
  const std::uint8_t* p = bitmap.Row(y) + 3 * x;
  return Rgb{p[2], p[1], p[0]};
}

// The outer vector is indexed by y and the inner by x, the same shape as FromGrid builds, so a
// whole picture can be compared with a grid in one EXPECT_EQ.
std::vector<std::vector<Rgb>> Pixels(const Bitmap& bitmap) {
  std::vector<std::vector<Rgb>> out(bitmap.Height());
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) out[y].push_back(PixelAt(bitmap, x, y));
  }
  return out;
}

// A grey or palette picture from a grid of stored indices.
TPNGObject IndexedPicture(int colour_type, int bit_depth,
                          const std::vector<std::vector<int>>& indices) {
  TPNGObject png;
  png.MakeBlank(colour_type, bit_depth, static_cast<std::int32_t>(indices[0].size()),
                static_cast<std::int32_t>(indices.size()));
  // The stored width can differ from the file's depth: grey samples of 2 bits are kept as indices
  // up to 15, and 16-bit grey is given here by its high byte alone. Callers pass indices in stored
  // form, not file samples. The width must be 8 bits or less, or per_byte below would be zero.
  const int bits = ColourRowBitsPerPixel(png.Type(), bit_depth);
  const int per_byte = 8 / bits;
  for (std::size_t y = 0; y < indices.size(); ++y) {
    std::uint8_t* row = png.ColourRow(static_cast<std::int32_t>(y));
    for (std::size_t x = 0; x < indices[y].size(); ++x) {
      // Pixels are packed from the high bits down. At 4 bits, indices 10 and 5 are shifted by 4
      // and 0 and share the byte 0xA5. The OR needs rows that start out zero, and an index too
      // wide for its bits would spill into the pixel before it.
      row[x / per_byte] |=
          static_cast<std::uint8_t>(indices[y][x] << (8 - bits * (1 + x % per_byte)));
    }
  }
  return png;
}

// An RGB picture (with alpha when `alpha` is given) from grids of colours.
TPNGObject RgbPicture(const std::vector<std::vector<Rgb>>& colours,
                      const std::vector<std::vector<int>>& alpha = {}) {
  TPNGObject png;
  // Without alpha this is colour type 2, with alpha type 6. The size comes from the first row of
  // colours, so every row must be as long, and the alpha grid must have the same shape.
  png.MakeBlank(alpha.empty() ? 2 : 6, 8, static_cast<std::int32_t>(colours[0].size()),
                static_cast<std::int32_t>(colours.size()));
  for (std::size_t y = 0; y < colours.size(); ++y) {
    std::uint8_t* row = png.ColourRow(static_cast<std::int32_t>(y));
    for (std::size_t x = 0; x < colours[y].size(); ++x) {
      // Colour rows hold blue, green, red, and the values are written as they stand. A gamma table
      // set on the picture afterwards does not change them, so a test with gamma must give colours
      // that are already corrected.
      row[3 * x] = colours[y][x].b;
      row[3 * x + 1] = colours[y][x].g;
      row[3 * x + 2] = colours[y][x].r;
      if (!alpha.empty()) png.AlphaRow(static_cast<std::int32_t>(y))[x] = alpha[y][x];
    }
  }
  return png;
}

// As a tRNS chunk read under the same gamma table as the image data.
void SetTrns(TPNGObject& png, std::vector<std::uint8_t> trns) {
  png.Data().has_trns = true;
  png.Data().trns = std::move(trns);
  // This takes whatever table the picture has at this moment, so a test that uses gamma has to set
  // it before calling SetTrns.
  png.Data().trns_gamma = png.Data().gamma;
}

// The bitmap starts without a size or contents, so pixels the picture leaves alone, and the
// backdrop of blended ones, are expected to be white.
Bitmap Render(const TPNGObject& png) {
  Bitmap bitmap;
  png.CopyToBitmap(bitmap);
  return bitmap;
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey128{128, 128, 128};
constexpr Rgb kSilver{192, 192, 192};

TEST(RenderKind, TransparencyKindAndDepthFollowTheTypeDepthAndTrns) {
  struct Case {
    int type, depth;
    bool has_trns;
    std::vector<std::uint8_t> trns;
    Transparency kind;
    int render_depth;
  };
  using T = Transparency;
  // kPartial is always drawn at 24 bits. The other kinds follow the depth: 1 stays 1, 2 and 4
  // become 4, and 8 becomes 8 for a palette but 24 for grey. A grey key needs two bytes of tRNS
  // and an RGB key six; shorter data counts as no transparency. A palette has a key only when
  // exactly one entry is below 255 and that entry is 0.
  const Case cases[] = {
      {0, 1, false, {}, T::kNone, 1},
      {0, 2, false, {}, T::kNone, 4},
      {0, 4, false, {}, T::kNone, 4},
      {0, 8, false, {}, T::kNone, 24},
      {0, 16, false, {}, T::kNone, 24},
      {0, 8, true, {0, 7}, T::kBit, 24},
      {0, 4, true, {0, 7}, T::kBit, 4},
      {0, 8, true, {7}, T::kNone, 24},  // too short to hold a sample
      {2, 8, true, {0, 1, 0, 2, 0, 3}, T::kBit, 24},
      {2, 16, true, {0, 1, 0, 2}, T::kNone, 24},
      {3, 1, false, {}, T::kNone, 1},
      {3, 2, false, {}, T::kNone, 4},
      {3, 4, false, {}, T::kNone, 4},
      {3, 8, false, {}, T::kNone, 8},
      {3, 8, true, {255, 0, 255}, T::kBit, 8},
      {3, 2, true, {0}, T::kBit, 4},
      {3, 8, true, {}, T::kPartial, 24},          // no entry below 255
      {3, 8, true, {255, 255}, T::kPartial, 24},  // no entry below 255
      {3, 8, true, {0, 0}, T::kPartial, 24},      // two below 255
      {3, 1, true, {0, 128}, T::kPartial, 24},
      {3, 4, true, {255, 128}, T::kPartial, 24},  // one below 255, above 0
      {4, 8, false, {}, T::kPartial, 24},
      {6, 16, false, {}, T::kPartial, 24},
      {6, 8, true, {0, 1}, T::kPartial, 24},
  };
  for (const Case& c : cases) {
    TPNGObject png;
    png.MakeBlank(c.type, c.depth, 1, 1);
    png.Data().has_trns = c.has_trns;
    png.Data().trns = c.trns;
    EXPECT_EQ(png.TransparencyKind(), c.kind) << c.type << "/" << c.depth;
    EXPECT_EQ(png.RenderDepth(), c.render_depth) << c.type << "/" << c.depth;
    Bitmap bitmap;
    // The single pixel has index 0, and a palette picture fails to draw when its index names no
    // entry. The kind and the depth are asked for before this, so those checks do not lean on the
    // colours set here.
    png.Data().palette.assign(256, Rgb{});
    png.CopyToBitmap(bitmap);
    EXPECT_EQ(bitmap.Depth(), c.render_depth);
    EXPECT_EQ(bitmap.Width(), 1);
    EXPECT_EQ(bitmap.Height(), 1);
  }
}

TEST(RenderGrey, LevelsAreGammaCorrectedAndReducedToTheDepthsTable) {
  struct Case {
    const char* name;
    int depth;
    // The cases with 0 expect levels to pass through uncorrected, while 100000 lifts the middle
    // level 128 to 186 and leaves 0 and 255 in place.
    std::uint32_t gamma;
    std::vector<std::string> grid;
    std::map<char, int> indices;
    std::map<char, Rgb> expected;
  };
  // Levels are first spread over 0 to 255, then taken to the nearest colour of the depth's table.
  // At depth 2, level 85 is 43 from grey 128 but 85 from black, and level 170 is 22 from silver
  // but 42 from grey. Depths 8 and 16 are drawn at 24 bits, so their levels stay exact.
  const Case cases[] = {
      {"depth 1", 1, 0, {"01", "10"}, {{'0', 0}, {'1', 1}}, {{'0', kBlack}, {'1', kWhite}}},
      // Depth 2 is stored as 5 x sample: levels 0, 85, 170, 255 before the 4-bit table.
      {"depth 2",
       2,
       0,
       {"0123", "3210"},
       {{'0', 0}, {'1', 5}, {'2', 10}, {'3', 15}},
       {{'0', kBlack}, {'1', kGrey128}, {'2', kSilver}, {'3', kWhite}}},
      {"depth 4",
       4,
       0,
       {"0m1", "1m0"},
       {{'0', 0}, {'m', 8}, {'1', 15}},
       {{'0', kBlack}, {'m', kGrey128}, {'1', kWhite}}},  // 136 -> 128
      {"depth 8 exact",
       8,
       0,
       {"am", "mz"},
       {{'a', 1}, {'m', 136}, {'z', 254}},
       {{'a', {1, 1, 1}}, {'m', {136, 136, 136}}, {'z', {254, 254, 254}}}},
      {"depth 16 high byte",
       16,
       0,
       {"am"},
       {{'a', 0x12}, {'m', 0xC8}},
       {{'a', {0x12, 0x12, 0x12}}, {'m', {0xC8, 0xC8, 0xC8}}}},
      {"depth 8 gamma 100000",
       8,
       100000,
       {"0m1"},
       {{'0', 0}, {'m', 128}, {'1', 255}},
       {{'0', kBlack}, {'m', {186, 186, 186}}, {'1', kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject png = IndexedPicture(0, c.depth, FromGrid(c.grid, c.indices));
    // Grey rows hold uncorrected indices and the table is applied when the picture is drawn, so it
    // can be set after the rows are filled. RGB rows differ: they hold corrected values already.
    png.Data().gamma = GammaTableFor(c.gamma);
    EXPECT_EQ(Pixels(Render(png)), FromGrid(c.grid, c.expected));
  }
}

// Palette used by the palette cases; none of its colours is in the halftone table.
const std::vector<Rgb> kPalette = {{10, 200, 100}, {250, 3, 3}, {129, 127, 128}, {100, 100, 100}};
const std::vector<std::string> kPaletteGrid = {"0123", "3210"};
const std::map<char, int> kPaletteIndices = {{'0', 0}, {'1', 1}, {'2', 2}, {'3', 3}};

TEST(RenderPalette, DrawsByTheTrnsChunk) {
  struct Case {
    const char* name;
    bool has_trns;
    std::vector<std::uint8_t> trns;
    std::map<char, Rgb> expected;
  };
  // Red is (250 * 128 + 255 * 127 + 255) / 256 = 252, and green and blue are (3 * 128 + 255 * 127
  // + 255) / 256 = 129, both rounded down.
  const Rgb half_red{252, 129, 129};  // (250, 3, 3) at alpha 128 onto white
  // The tRNS chunk decides the depth as well as the transparency. With no chunk or a single clear
  // entry the picture is drawn at 8 bits and its colours move to the halftone table; with partial
  // transparency it is drawn at 24 bits and opaque entries keep their exact colour.
  const Case cases[] = {
      {"no tRNS: halftone colours",
       false,
       {},
       {{'0', {0, 204, 102}}, {'1', {255, 0, 0}}, {'2', kGrey128}, {'3', {102, 102, 102}}}},
      {"two entries below 255: exact colours, the others blended onto white",
       true,
       {0, 128},
       {{'0', kWhite}, {'1', half_red}, {'2', kPalette[2]}, {'3', kPalette[3]}}},
      {"one entry below 255 and above 0 is blended, not a colour key",
       true,
       {255, 128},
       {{'0', kPalette[0]}, {'1', half_red}, {'2', kPalette[2]}, {'3', kPalette[3]}}},
      {"one entry at 0: that colour keeps the background, the rest halftone",
       true,
       {255, 255, 0},
       {{'0', {0, 204, 102}}, {'1', {255, 0, 0}}, {'2', kWhite}, {'3', {102, 102, 102}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject png = IndexedPicture(3, 8, FromGrid(kPaletteGrid, kPaletteIndices));
    png.Data().palette = kPalette;
    png.Data().has_trns = c.has_trns;
    png.Data().trns = c.trns;
    EXPECT_EQ(Pixels(Render(png)), FromGrid(kPaletteGrid, c.expected));
  }
}

TEST(RenderPalette, ColourKeyMatchesEveryEntryOfTheTransparentColour) {
  TPNGObject png = IndexedPicture(3, 4, FromGrid({"0123"}, kPaletteIndices));
  // Only entry 0 is marked clear, but entry 1 has the same colour. The key is matched by colour
  // and not by index, so both pixels stay white while red and black are drawn.
  png.Data().palette = {{0, 0, 128}, {0, 0, 128}, {255, 0, 0}, {0, 0, 0}};
  SetTrns(png, {0});
  EXPECT_EQ(Pixels(Render(png)),
            FromGrid<Rgb>({"wwrb"}, {{'w', kWhite}, {'r', {255, 0, 0}}, {'b', kBlack}}));
}

TEST(RenderPalette, IndexBeyondThePaletteFailsInEveryTransparencyMode) {
  // In order: no chunk, a colour key, and two forms of partial transparency. The second names an
  // entry 1 that the palette lacks, which must not excuse the pixel that uses it.
  const std::vector<std::uint8_t> trns_cases[] = {{}, {255, 0}, {0, 0}, {128}};
  for (int depth : {1, 2, 4, 8}) {
    for (std::size_t t = 0; t < std::size(trns_cases); ++t) {
      // Indices 0 and 1 fit even one bit a pixel. With a palette of one entry the first pixel is
      // valid and the second is the smallest index that is out of range.
      TPNGObject png = IndexedPicture(3, depth, {{0, 1}});
      png.Data().palette = {{1, 2, 3}};
      png.Data().has_trns = t > 0;
      png.Data().trns = trns_cases[t];
      Bitmap bitmap;
      try {
        png.CopyToBitmap(bitmap);
        // Reached only when drawing returns normally. A wrong message is caught by the comparison
        // in the handler instead.
        ADD_FAILURE() << "no failure at depth " << depth << ", tRNS case " << t;
      } catch (const Failure& f) {
        EXPECT_EQ(f.Text(), png_messages::kNoSuchPaletteEntry);
      }
    }
  }
}

TEST(RenderColourKey, PixelsOfTheTransparentColourKeepTheBackground) {
  struct Case {
    const char* name;
    TPNGObject png;
    std::vector<std::string> expected;  // 'w' background, 'x' drawn
  };
  std::vector<Case> cases;
  {
    // The neighbour 137 differs by a single level and has to be drawn, so the key is an exact
    // match and not a near one.
    TPNGObject png = IndexedPicture(0, 8, {{136, 137, 136}});
    SetTrns(png, {0, 136});
    cases.push_back({"grey 8", std::move(png), {"wxw"}});
  }
  {
    TPNGObject png = IndexedPicture(0, 16, {{0x88, 0x89}});
    SetTrns(png, {0x88, 0x01});  // only the high byte is kept
    cases.push_back({"grey 16", std::move(png), {"wx"}});
  }
  {
    TPNGObject png = IndexedPicture(0, 2, {{10, 5, 15, 10}});
    SetTrns(png, {0, 2});  // sample 2, stored as index 10
    cases.push_back({"grey 2", std::move(png), {"wxxw"}});
  }
  {
    TPNGObject png = IndexedPicture(0, 8, {{44, 255}});
    // The two bytes make 300. Its low byte is 44, so a reader that dropped the high byte would
    // wrongly clear the first pixel.
    SetTrns(png, {1, 44});  // a value no 8-bit sample can have
    cases.push_back({"grey 8, value out of range", std::move(png), {"xx"}});
  }
  {
    // Gamma takes 128 to 186 and both 254 and 255 to 255: pixels are matched
    // by the colour they get, so 254 is transparent with 255.
    TPNGObject png = IndexedPicture(0, 8, {{128, 129, 254, 255}});
    png.Data().gamma = GammaTableFor(100000);
    SetTrns(png, {0, 255});
    cases.push_back({"grey 8 with gamma", std::move(png), {"xxww"}});
  }
  {
    TPNGObject png = RgbPicture({{{10, 20, 30}, {10, 20, 31}, {10, 20, 30}}});
    SetTrns(png, {0, 10, 0, 20, 0, 30});
    cases.push_back({"rgb", std::move(png), {"wxw"}});
  }
  {
    // The first pixel is 186 as stored, which is what the key sample 128 becomes under this table.
    // The second holds a plain 128, so it equals the key only before correction and must be drawn.
    TPNGObject png = RgbPicture({{{186, 0, 0}, {128, 0, 0}}});
    png.Data().gamma = GammaTableFor(100000);
    SetTrns(png, {0, 128, 0, 0, 0, 0});  // 128 is stored as 186
    cases.push_back({"rgb with gamma", std::move(png), {"wx"}});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The picture is moved out of its case so that its flag can be changed between the two
    // renderings.
    TPNGObject reference = std::move(c.png);
    const Bitmap with_key = Render(reference);
    // The second rendering, without the key, supplies the colours of the 'x' pixels. The table
    // then only has to say which pixels are drawn, whatever table or gamma shapes them.
    reference.Data().has_trns = false;
    const Bitmap without_key = Render(reference);
    for (std::size_t y = 0; y < c.expected.size(); ++y) {
      for (std::size_t x = 0; x < c.expected[y].size(); ++x) {
        const Rgb drawn = PixelAt(without_key, x, y);
        EXPECT_EQ(PixelAt(with_key, x, y), c.expected[y][x] == 'w' ? kWhite : drawn)
            << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(RenderColourKey, DrawsOverWhatTheBitmapHolds) {
  TPNGObject png = RgbPicture({{{10, 20, 30}, {40, 50, 60}}});
  SetTrns(png, {0, 10, 0, 20, 0, 30});
  Bitmap bitmap;
  // The bitmap already has the picture's size, and what it holds must survive the call: the pixel
  // under the key keeps 1, 2, 3 instead of turning white.
  bitmap.SetSize(2, 1);
  bitmap.SetPixel(0, 0, 1, 2, 3);
  bitmap.SetPixel(1, 0, 1, 2, 3);
  png.CopyToBitmap(bitmap);
  EXPECT_EQ(PixelAt(bitmap, 0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(PixelAt(bitmap, 1, 0), (Rgb{40, 50, 60}));
}

TEST(RenderAlpha, BlendsOntoTheBackgroundAndLeavesTheRowsAlone) {
  const std::vector<std::vector<Rgb>> colours = {{{200, 100, 0}, {200, 100, 0}, {200, 100, 0}}};
  TPNGObject png = RgbPicture(colours, {{255, 128, 0}});
  const Bitmap onto_white = Render(png);
  EXPECT_EQ(Pixels(onto_white),
            (std::vector<std::vector<Rgb>>{{{200, 100, 0}, {227, 177, 127}, kWhite}}));
  // Onto a black background: c x a / 256 rounded up from the half.
  Bitmap onto_black;
  onto_black.SetSize(3, 1);
  // A bitmap that has just been sized is white, so black must be painted in before drawing.
  for (int x = 0; x < 3; ++x) onto_black.SetPixel(x, 0, 0, 0, 0);
  png.CopyToBitmap(onto_black);
  EXPECT_EQ(Pixels(onto_black),
            (std::vector<std::vector<Rgb>>{{{200, 100, 0}, {100, 50, 0}, kBlack}}));
  // The colour 200, 100, 0 in stored order, blue first. The picture has been drawn twice by now,
  // so blending in place would show up here.
  const std::uint8_t unchanged[] = {0, 100, 200, 0, 100, 200, 0, 100, 200};
  EXPECT_TRUE(std::equal(std::begin(unchanged), std::end(unchanged), png.ColourRow(0)));
}

// Sprites are mostly runs of opaque and clear pixels, which the drawing
// takes eight at a time; every pixel must still come out as the blend says,
// whatever group it falls in, onto white and onto what the bitmap holds.
TEST(RenderAlpha, RunsAndMixedGroupsBlendEveryPixel) {
  // Alpha runs of every length around the groups of eight, then single
  // partial pixels between opaque and clear ones.
  std::vector<int> alphas;
  // Odd runs are clear and even ones opaque, each followed by one pixel of alpha 15, 30 and so on,
  // up to 255 after the last. Lengths up to 17 pass two whole groups of eight, and the growing
  // runs shift where each one starts within a group.
  for (int run = 1; run <= 17; ++run) {
    alphas.insert(alphas.end(), static_cast<std::size_t>(run), run % 2 == 0 ? 255 : 0);
    alphas.push_back(run * 15);
  }
  for (int a : {255, 0, 1, 254, 255, 255, 128, 0, 0}) alphas.push_back(a);
  // The full list is 179 pixels wide. Widths 7, 8 and 9 are one short of a group, exactly one
  // group, and one group with a pixel left over.
  for (std::size_t width : {alphas.size(), std::size_t{7}, std::size_t{8}, std::size_t{9}}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::vector<Rgb> colours;
    for (std::size_t x = 0; x < width; ++x) {
      // The casts wrap at 256 on the wide row, which is harmless because the check uses these same
      // stored colours.
      colours.push_back(Rgb{static_cast<std::uint8_t>(3 * x), static_cast<std::uint8_t>(200 - x),
                            static_cast<std::uint8_t>(x * 7 + 1)});
    }
    const std::vector<int> row_alpha(alphas.begin(), alphas.begin() + width);
    const TPNGObject png = RgbPicture({colours, colours}, {row_alpha, row_alpha});
    Bitmap bitmap;
    bitmap.SetSize(static_cast<std::int32_t>(width), 2);
    const Rgb background{40, 90, 160};
    for (std::size_t x = 0; x < width; ++x) {
      // Only the lower row is painted. The upper keeps the white it has after SetSize, so one call
      // covers both backdrops.
      bitmap.SetPixel(static_cast<std::int32_t>(x), 1, background.r, background.g, background.b);
    }
    png.CopyToBitmap(bitmap);
    for (std::int32_t y = 0; y < 2; ++y) {
      const Rgb b = y == 0 ? kWhite : background;
      for (std::size_t x = 0; x < width; ++x) {
        const unsigned a = static_cast<unsigned>(row_alpha[x]);
        auto blend = [&](std::uint8_t c, std::uint8_t under) {
          // Adding 255 before the division keeps both ends exact: at alpha 255 the sum is 256 * c
          // + (255 - c), which gives c, and at alpha 0 it gives the backdrop in the same way.
          // Shortcuts for opaque and clear groups therefore have to match this formula to the last
          // bit.
          return static_cast<std::uint8_t>((c * a + under * (255 - a) + 255) / 256);
        };
        const Rgb c = colours[x];
        EXPECT_EQ(PixelAt(bitmap, static_cast<std::int32_t>(x), y),
                  (Rgb{blend(c.r, b.r), blend(c.g, b.g), blend(c.b, b.b)}))
            << "pixel " << x << "," << y << " alpha " << a;
      }
    }
  }
}

TEST(RenderAlpha, GreyWithAlphaBlendsTheStoredSampleWithoutGamma) {
  TPNGObject png;
  png.MakeBlank(4, 8, 2, 1);
  // With this table plain grey 128 would become 186. Here the opaque pixel must stay 128, and the
  // one at alpha 128 gives (128 * 128 + 255 * 127 + 255) / 256 = 191.
  png.Data().gamma = GammaTableFor(100000);
  png.ColourRow(0)[0] = 128;
  png.ColourRow(0)[1] = 128;
  png.AlphaRow(0)[0] = 255;
  png.AlphaRow(0)[1] = 128;
  EXPECT_EQ(Pixels(Render(png)),
            (std::vector<std::vector<Rgb>>{{{128, 128, 128}, {191, 191, 191}}}));
}

TEST(RenderEmpty, AnEmptyPictureHasNoHeader) {
  // MakeBlank is not called, so there is no header to draw from, and the call must throw instead
  // of returning an empty bitmap.
  TPNGObject png;
  Bitmap bitmap;
  try {
    png.CopyToBitmap(bitmap);
    ADD_FAILURE() << "an empty picture was drawn";
  } catch (const Failure& f) {
    EXPECT_EQ(f.Text(), png_messages::kNoValidHeader);
  }
}

}  // namespace
}  // namespace velmora
