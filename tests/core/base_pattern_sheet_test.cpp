// The base pattern sheet: its preview copy and key colour, the empty state,
// and loads that replace the sheet whole or leave it exactly as it was.
#include "core/base_pattern_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>

#include "base/failure.h"
#include "base/file_errors.h"
#include "base/memory_budget.h"
#include "imaging/png_messages.h"
#include "tests/support/child_run.h"
#include "tests/support/failure_text.h"
#include "tests/support/pixel_grid.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::Be32;
using testing::FailureTextOf;
using testing::FromGrid;
using testing::MakePng;
using testing::PngBuilder;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;
using Chunks = std::vector<std::pair<std::string, Bytes>>;

// Exercises loading a sheet from a PNG file and what the sheet then hands out: image rows, the
// preview copy and the key colour. The tests build small PNG files in a temporary folder, load
// them into a sheet and compare the result with hand-worked pixels. PreviewPixels turns the
// preview into a grid of colours, so that a whole picture can be compared at once. Several tests
// load twice into one sheet, because a load either replaces what the earlier one left or, when it
// fails, must leave it untouched.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Needs a sheet that has a preview: Preview() is dereferenced without a check, and it is null on
// an empty sheet or an export-only alpha sheet.
std::vector<std::vector<Rgb>> PreviewPixels(const BasePatternSheet& sheet) {
  std::vector<std::vector<Rgb>> out;
  for (std::int32_t y = 0; y < sheet.Preview()->Height(); ++y) {
    const std::uint8_t* p = sheet.PreviewRow(y);
    std::vector<Rgb>& row = out.emplace_back();
    for (std::int32_t x = 0; x < sheet.Preview()->Width(); ++x) {
      // The preview stores its bytes as B, G, R, so red is the third byte of a pixel: for x = 1 it
      // is p[5].
      row.push_back(Rgb{p[3 * x + 2], p[3 * x + 1], p[3 * x]});
    }
  }
  return out;
}

// A 2 x 1 RGBA file: an opaque red pixel and a half transparent blue one.
Bytes RgbaFile() { return MakePng(2, 1, 8, 6, {{255, 0, 0, 255, 0, 0, 200, 128}}); }

TEST(BasePatternSheet, AnEmptySheetHasNoHeaderAndNoPreview) {
  const BasePatternSheet sheet;
  EXPECT_EQ(sheet.Width(), 0);
  EXPECT_EQ(sheet.Height(), 0);
  // Asking for the sheet kind without a header is a failure with a text of its own, while asking
  // for a row or the key colour is a plain std::out_of_range.
  EXPECT_EQ(FailureTextOf([&] { sheet.IsAlphaSheet(); }), png_messages::kNoValidHeader);
  EXPECT_FALSE(sheet.HasPreview());
  EXPECT_EQ(sheet.Preview(), nullptr);
  EXPECT_THROW(sheet.PreviewRow(0), std::out_of_range);
  EXPECT_THROW(sheet.KeyColour(), std::out_of_range);
}

TEST(BasePatternSheet, PreviewCopyIsA24BitRenderingOnWhite) {
  // Three palette entries: (10, 200, 100), (250, 3, 3) and (129, 127, 128). None is a halftone
  // colour, so a preview that snaps to the halftone palette differs visibly from an exact one.
  const Bytes plte = {10, 200, 100, 250, 3, 3, 129, 127, 128};
  const Rgb g128{128, 128, 128};
  // The grid spells the expected preview with one character a pixel, and the legend gives each
  // character its colour.
  struct Case {
    const char* name;
    Bytes file;
    bool alpha_sheet;
    std::vector<std::string> grid;
    std::map<char, Rgb> legend;
  };
  // The expected values can be worked by hand. Bytes 08 F0 hold the 4-bit samples 0, 8 and 15,
  // then padding. For a gamma of 100000, 255 · (128/255)^(1/2.2) is about 186.4, hence 186.
  // Blending takes (sample · alpha + 255 · (255 − alpha)) / 255, rounded: blue 200 at alpha 128
  // gives 57985 / 255, about 227, and a sample of 0 gives 127.
  const Case cases[] = {
      {"4-bit grey is reduced to the 16 colours",
       MakePng(3, 1, 4, 0, {{0x08, 0xF0}}),
       false,
       {"kgw"},
       {{'k', kBlack}, {'g', g128}, {'w', kWhite}}},
      {"gamma 100000 takes 128 to 186",
       MakePng(2, 1, 8, 2, {{128, 0, 255, 0, 0, 0}}, {{"gAMA", Be32(100000)}}),
       false,
       {"rk"},
       {{'r', {186, 0, 255}}, {'k', kBlack}}},
      {"gamma 45455 changes nothing",
       MakePng(1, 1, 8, 2, {{128, 1, 254}}, {{"gAMA", Be32(45455)}}),
       false,
       {"c"},
       {{'c', {128, 1, 254}}}},
      {"16-bit RGB keeps the high bytes",
       MakePng(1, 1, 16, 2, {{0x12, 0xFF, 0x34, 0x00, 0xAB, 0x01}}),
       false,
       {"c"},
       {{'c', {0x12, 0x34, 0xAB}}}},
      {"8-bit palette without tRNS shows halftone colours",
       MakePng(3, 1, 8, 3, {{0, 1, 2}}, {{"PLTE", plte}}),
       false,
       {"abc"},
       {{'a', {0, 204, 102}}, {'b', {255, 0, 0}}, {'c', g128}}},
      {"8-bit palette with two entries below 255 is exact and blended",
       MakePng(3, 1, 8, 3, {{0, 1, 2}}, {{"PLTE", plte}, {"tRNS", {0, 128}}}),
       false,
       {"wbc"},
       {{'w', kWhite}, {'b', {252, 129, 129}}, {'c', {129, 127, 128}}}},
      {"RGBA is blended onto white",
       RgbaFile(),
       true,
       {"rb"},
       {{'r', {255, 0, 0}}, {'b', {127, 127, 227}}}},
      {"grey with alpha is an alpha sheet",
       MakePng(2, 1, 8, 4, {{100, 255, 100, 0}}),
       true,
       {"gw"},
       {{'g', {100, 100, 100}}, {'w', kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.File("sheet.png"), c.file);
    BasePatternSheet sheet;
    sheet.LoadSheet(dir.File("sheet.png"));
    // A palette with tRNS is blended in the preview but still does not count as an alpha sheet; of
    // these cases only the RGBA and the grey with alpha files do.
    EXPECT_EQ(sheet.IsAlphaSheet(), c.alpha_sheet);
    // Stops the test here, since the lines below dereference the preview.
    ASSERT_TRUE(sheet.HasPreview());
    EXPECT_EQ(sheet.Preview()->Depth(), 24);
    EXPECT_EQ(sheet.Preview()->Width(), sheet.Width());
    EXPECT_EQ(sheet.Preview()->Height(), sheet.Height());
    EXPECT_EQ(PreviewPixels(sheet), FromGrid(c.grid, c.legend));
    // The key colour is the top-left pixel as the preview shows it, so a fully transparent first
    // palette entry gives white and not its own colour.
    EXPECT_EQ(sheet.KeyColour(), FromGrid(c.grid, c.legend)[0][0]);
    // Valid rows run from 0 to Height() − 1; both neighbours of that range must throw.
    EXPECT_THROW(sheet.PreviewRow(sheet.Height()), std::out_of_range);
    EXPECT_THROW(sheet.PreviewRow(-1), std::out_of_range);
  }
}

// Blending onto white belongs to the preview alone, while the gamma correction is already in the
// image's own rows.
TEST(BasePatternSheet, ColourRowsStayUnblendedAndUncorrected) {
  TempDir dir;
  WriteBytes(dir.File("rgba.png"), RgbaFile());
  WriteBytes(dir.File("gamma.png"), MakePng(1, 1, 8, 2, {{128, 0, 255}}, {{"gAMA", Be32(100000)}}));
  BasePatternSheet sheet;
  sheet.LoadSheet(dir.File("rgba.png"));
  const std::uint8_t* colour = sheet.Image().ColourRow(0);
  // Blue stays 200 here, where the preview of the same pixel shows 227.
  EXPECT_EQ(Bytes(colour, colour + 6), (Bytes{0, 0, 255, 200, 0, 0}));
  EXPECT_EQ(sheet.Image().AlphaRow(0)[1], 128);
  sheet.LoadSheet(dir.File("gamma.png"));
  // The row pointer is fetched again because the second load replaced the image it pointed into.
  colour = sheet.Image().ColourRow(0);
  EXPECT_EQ(Bytes(colour, colour + 3), (Bytes{255, 0, 186}));  // B, G, R after gamma
}

TEST(BasePatternSheet, KeyColourIsWhiteWhenTheTopLeftPixelIsTransparent) {
  // A tRNS sample takes two bytes whatever the bit depth, so {0, 50} is grey 50 and {0x32, 0x00}
  // is the 16-bit grey 0x3200. In each file the second pixel differs from the transparent one in a
  // single sample.
  const Bytes files[] = {
      MakePng(2, 1, 8, 0, {{50, 51}}, {{"tRNS", {0, 50}}}),
      MakePng(2, 1, 16, 0, {{0x32, 0x00, 0x33, 0x00}}, {{"tRNS", {0x32, 0x00}}}),
      MakePng(2, 1, 8, 2, {{10, 20, 30, 10, 20, 31}}, {{"tRNS", {0, 10, 0, 20, 0, 30}}}),
  };
  for (const Bytes& file : files) {
    TempDir dir;
    // A sheet with a black top-left pixel first: the next load must not show it.
    WriteBytes(dir.File("black.png"), MakePng(2, 1, 8, 2, {{0, 0, 0, 0, 0, 0}}));
    WriteBytes(dir.File("keyed.png"), file);
    BasePatternSheet sheet;
    sheet.LoadSheet(dir.File("black.png"));
    // Without this the white found below could not be told from a value that was there all along.
    ASSERT_EQ(sheet.KeyColour(), kBlack);
    sheet.LoadSheet(dir.File("keyed.png"));
    EXPECT_EQ(sheet.KeyColour(), kWhite);
    // The near miss must keep its colour: only an exact match with the tRNS value turns white.
    EXPECT_NE(PreviewPixels(sheet)[0][1], kWhite);
  }
}

// The export reads an alpha sheet's own rows and never its preview copy, so
// an export-only load makes none for such a sheet; every other sheet gets
// the preview copy the window would show.
TEST(BasePatternSheet, ExportOnlyLoadsDrawNoPreviewForAlphaSheets) {
  // Two alpha sheets and two that are not: colour type 2 stays a key colour sheet even with tRNS.
  const Bytes files[] = {
      RgbaFile(),
      MakePng(2, 1, 8, 4, {{100, 255, 100, 0}}),
      MakePng(2, 1, 8, 2, {{10, 20, 30, 10, 20, 31}}, {{"tRNS", {0, 10, 0, 20, 0, 30}}}),
      MakePng(3, 1, 8, 3, {{0, 1, 2}}, {{"PLTE", {10, 200, 100, 250, 3, 3, 129, 127, 128}}}),
  };
  for (const Bytes& file : files) {
    TempDir dir;
    WriteBytes(dir.File("sheet.png"), file);
    BasePatternSheet shown;
    shown.LoadSheet(dir.File("sheet.png"));
    BasePatternSheet exported;
    exported.LoadSheet(dir.File("sheet.png"), PreviewUse::kExportOnly);
    // Set only after the load, because the colour type is read from the loaded image.
    SCOPED_TRACE("colour type " + std::to_string(static_cast<int>(exported.Image().Type())));
    ASSERT_EQ(exported.IsAlphaSheet(), shown.IsAlphaSheet());
    const Picture& a = exported.Image().Data();
    const Picture& b = shown.Image().Data();
    // The preview is the only thing the two kinds of load may differ in. The comparison runs over
    // the length of a's buffers, so b's must be at least as long.
    EXPECT_TRUE(std::equal(a.colour.data(), a.colour.data() + a.colour.size(), b.colour.data()));
    EXPECT_TRUE(std::equal(a.alpha.data(), a.alpha.data() + a.alpha.size(), b.alpha.data()));
    if (shown.IsAlphaSheet()) {
      EXPECT_FALSE(exported.HasPreview());
    } else {
      ASSERT_TRUE(exported.HasPreview());
      EXPECT_EQ(PreviewPixels(exported), PreviewPixels(shown));
    }
  }
}

TEST(BasePatternSheet, AFailedLoadKeepsTheImageAndThePreviewAsTheyWere) {
  TempDir dir;
  const std::string good = dir.File("good.png");
  WriteBytes(good, RgbaFile());
  // The fault sits in the last chunk, behind complete pixel data, so a load that put its new image
  // in place too early would be caught.
  Bytes bad_crc = PngBuilder()
                      .Signature()
                      .Ihdr(3, 1, 8, 0)
                      .Idat({0, 9, 9, 9})
                      .ChunkWithBadCrc("IEND", {})
                      .data();
  // The palette has one entry, so the indices 1 and 2 have no colour.
  const Bytes bad_index = MakePng(3, 1, 8, 3, {{0, 1, 2}}, {{"PLTE", {1, 2, 3}}});
  // 4096 x 64 at 1 bit: 32 KiB of rows, a preview copy of 768 KiB.
  const Bytes narrow_rows = MakePng(4096, 64, 1, 0, std::vector<Bytes>(64, Bytes(512, 0x5A)));
  struct Case {
    const char* name;
    std::string path;
    Bytes file;  // written unless empty
    std::string text;
    std::optional<std::uint64_t> memory_budget = std::nullopt;  // the system's unless set
  };
  const std::string missing = dir.File("missing.png");
  // The last case allows 256 KiB: enough for 32 KiB of rows, too little for the 768 KiB preview.
  const Case cases[] = {
      {"bad CRC in the last chunk", dir.File("crc.png"), bad_crc, png_messages::kCrcError},
      {"no such file", missing, {}, OpenFailureText(missing, ENOENT)},
      {"palette index beyond the palette", dir.File("index.png"), bad_index,
       png_messages::kNoSuchPaletteEntry},
      {"preview copy beyond the memory the process can get", dir.File("wide.png"), narrow_rows,
       kNoSystemResourcesText, 256 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file.empty()) WriteBytes(c.path, c.file);
    // The good sheet fits within every case's budget.
    const MemoryBudget budget =
        c.memory_budget ? MemoryBudget::Fixed(*c.memory_budget) : MemoryBudget();
    BasePatternSheet sheet(budget);
    sheet.LoadSheet(good);
    const auto preview_before = PreviewPixels(sheet);
    // The address is kept as well as the pixels, so that an equal but rebuilt preview also counts
    // as a change.
    const PreviewCopy* bitmap_before = sheet.Preview();
    // Both kinds of load must fail alike. That holds for the memory case too, because a 1-bit grey
    // sheet is no alpha sheet and gets its preview even when loaded for export only.
    EXPECT_EQ(FailureTextOf([&] { sheet.LoadSheet(c.path, PreviewUse::kExportOnly); }), c.text);
    EXPECT_EQ(FailureTextOf([&] { sheet.LoadSheet(c.path); }), c.text);
    EXPECT_EQ(sheet.Width(), 2);
    EXPECT_EQ(sheet.Height(), 1);
    EXPECT_TRUE(sheet.IsAlphaSheet());
    // Byte 2 is the red of the first pixel, 255 in the good sheet.
    EXPECT_EQ(sheet.Image().ColourRow(0)[2], 255);
    EXPECT_EQ(sheet.Preview(), bitmap_before);
    EXPECT_EQ(PreviewPixels(sheet), preview_before);

    // The same failure on a sheet that never held anything must leave it empty, not half loaded.
    BasePatternSheet empty(budget);
    EXPECT_THROW(empty.LoadSheet(c.path), Failure);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_FALSE(empty.HasPreview());
  }
}

}  // namespace
}  // namespace velmora
