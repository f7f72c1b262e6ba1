// The dance export: geometry, both copy paths, the name list, the messages,
// and what is left in the export folder after each way an export can end.
#include "core/dance_export.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "core/base_pattern_sheet.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"
#include "tests/support/disk_options.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::ListFolder;
using testing::ReadBytes;
using testing::ReadText;
using testing::TempDir;

// One pixel, eight bits a sample. The default value, four zeros, is transparent black, and the
// tests use `Rgba{}` as the expected content of a blank band.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The casts to int make a failed comparison print numbers; a `std::uint8_t` would go to the stream
// as a character.
std::ostream& operator<<(std::ostream& os, const Rgba& p) {
  return os << '(' << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ')';
}

// A picture stored row by row without padding. `At` checks no range, so `pixels` must hold width *
// height entries before it is used. The index is computed in `std::size_t`, which keeps large
// pictures clear of 32-bit overflow.
struct Image {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Rgba> pixels;
  Rgba& At(std::int32_t x, std::int32_t y) { return pixels[std::size_t(y) * width + x]; }
  const Rgba& At(std::int32_t x, std::int32_t y) const {
    return pixels[std::size_t(y) * width + x];
  }
};

// Calls `paint(x, y)` once a pixel, rows from the top and columns from the left. That order
// matters when `paint` draws from a random generator: changing it changes the sheet a given seed
// yields.
template <typename Paint>
Image Painted(std::int32_t width, std::int32_t height, Paint paint) {
  Image image{width, height, std::vector<Rgba>(std::size_t(width) * height)};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) image.At(x, y) = paint(x, y);
  }
  return image;
}

// Pixels that name their own place: red is the column, green the row.
Image Coordinates(std::int32_t width, std::int32_t height, std::uint8_t alpha) {
  // The samples are cut to eight bits, so a place is named uniquely only below 256. The tests that
  // check coordinates use sheets of 100 x 60 and 10 x 100; the 40000 rows of the oversize test
  // wrap, which does no harm because that test reads no pixel.
  return Painted(width, height, [alpha](std::int32_t x, std::int32_t y) {
    return Rgba{std::uint8_t(x), std::uint8_t(y), 7, alpha};
  });
}

// Writes the image as a PNG of colour type 6 (RGBA), 2 (RGB, alpha dropped)
// or 4 (grey with alpha, red as the grey sample).
void SaveSheet(const std::string& path, const Image& image, int colour_type) {
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::vector<std::uint8_t>& row = rows.emplace_back();
    for (std::int32_t x = 0; x < image.width; ++x) {
      const Rgba& p = image.At(x, y);
      if (colour_type == 4) {
        row.insert(row.end(), {p.r, p.a});
      } else {
        row.insert(row.end(), {p.r, p.g, p.b});
        if (colour_type == 6) row.push_back(p.a);
      }
    }
  }
  testing::WriteBytes(path, testing::MakePng(image.width, image.height, 8, colour_type, rows));
}

// Decodes an export with the test-side decoder. Its expectations make each test that reads a dance
// sheet through it check the format as well: RGBA, eight bits, not interlaced.
Image OracleImage(const std::string& path) {
  const testing::OracleImage decoded = testing::OracleDecode(path);
  EXPECT_EQ(decoded.colour_type, 6);
  EXPECT_EQ(decoded.bit_depth, 8);
  EXPECT_FALSE(decoded.interlaced);
  Image image{std::int32_t(decoded.width), std::int32_t(decoded.height), {}};
  for (std::size_t i = 0; i < decoded.rgba.size(); i += 4) {
    // The decoder gives samples on a 16-bit scale, where a byte v stands as v * 257. Dividing
    // undoes that exactly: 200 arrives as 51400 and comes back as 200.
    auto byte = [&](std::size_t k) { return std::uint8_t(decoded.rgba[i + k] / 257); };
    image.pixels.push_back({byte(0), byte(1), byte(2), byte(3)});
  }
  return image;
}

// Decodes with the program's own reader, as a second opinion on the same file. The file must have
// alpha, because the row from `AlphaRow` is used here without a null test.
Image OwnDecoderImage(const std::string& path) {
  TPNGObject png;
  png.LoadPngFile(path);
  return Painted(png.PictureWidth(), png.PictureHeight(), [&png](std::int32_t x, std::int32_t y) {
    // Colour rows hold three bytes a pixel in the order blue, green, red, hence the reversed
    // indices when the `Rgba` is built.
    const std::uint8_t* c = png.ColourRow(y) + 3 * x;
    return Rgba{c[2], c[1], c[0], png.AlphaRow(y)[x]};
  });
}

// Shared ground for the export tests: a sheet, an export folder and the messages the last export
// sent. The sheet file sits in a directory of its own, so a listing of `folder_` shows nothing but
// what an export, or `WriteEarlierPair`, put there.
class DanceExportTest : public ::testing::Test {
 protected:
  // Loads `image` saved as the given colour type as the sheet.
  void Load(const Image& image, int colour_type = 6) {
    const std::string path = sheet_dir_.File("sheet.png");
    SaveSheet(path, image, colour_type);
    sheet_.LoadSheet(path);
  }

  ExportOutcome Export(const std::string& h, const std::string& v,
                       const std::vector<std::string>& lines,
                       const FileWriteOptions& writing = {}) {
    // Messages are kept for one export at a time. A test that exports repeatedly compares the last
    // call, and after an export that threw, an empty list means nothing was reported before the
    // failure.
    messages_.clear();
    ExportInputs inputs{folder_.path(), h, v, lines};
    inputs.writing = writing;
    return ExportDance(inputs, sheet_,
                       [this](const std::string& text) { messages_.push_back(text); });
  }

  std::string DanceTxt() const { return folder_.File("dance.txt"); }
  std::string DancePng() const { return folder_.File("dance.png"); }

  // Puts an earlier export's files in the folder.
  void WriteEarlierPair() {
    // The earlier picture is five arbitrary bytes, not a PNG. That is enough because the pair is
    // compared byte for byte and not decoded.
    testing::WriteText(DanceTxt(), kEarlierNames);
    testing::WriteBytes(DancePng(), kEarlierPng);
  }
  void ExpectEarlierPairUntouched() const {
    // Comparing the whole listing also catches a temporary file left beside the pair, which
    // checking the two contents would miss.
    EXPECT_EQ(ListFolder(folder_.path()), (std::vector<std::string>{"dance.png", "dance.txt"}));
    EXPECT_EQ(ReadText(DanceTxt()), kEarlierNames);
    EXPECT_EQ(ReadBytes(DancePng()), kEarlierPng);
  }

  // Four names, longer than the lists the later exports write, so a file overwritten in place
  // without being shortened would show leftover text.
  const std::string kEarlierNames = "first\r\nsecond\r\nthird\r\nfourth\r\n";
  const std::vector<std::uint8_t> kEarlierPng = {1, 2, 3, 4, 5};

  TempDir sheet_dir_;
  TempDir folder_;
  BasePatternSheet sheet_;
  std::vector<std::string> messages_;
};

using Messages = std::vector<std::string>;

TEST_F(DanceExportTest, CutsTheSheetByTruncatingDivisionOneBandPerEditorLine) {
  // The cell is 100 / 3 = 33 by 60 / 2 = 30 pixels, and column 99 of the sheet belongs to no cell.
  // Eight slots of 33 give the width 264, and three editor lines of 30 give the height 90.
  Load(Coordinates(100, 60, 200));
  const auto outcome = Export("3", "2", {"walk 0 1 2 3 4 5 0 1", "", "run 5 4 3 2 1 0 5 4"});
  EXPECT_EQ(outcome.kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(messages_, Messages{kDone});
  EXPECT_EQ(ReadText(DanceTxt()), "walk\r\nrun\r\n");

  const Image dance = OracleImage(DancePng());
  ASSERT_EQ(dance.width, 264);
  ASSERT_EQ(dance.height, 90);
  // One entry for each editor line. The middle one stays empty because its line is blank, and the
  // loop below passes over it.
  const int frames[3][8] = {{0, 1, 2, 3, 4, 5, 0, 1}, {}, {5, 4, 3, 2, 1, 0, 5, 4}};
  for (int band : {0, 2}) {
    for (int slot = 0; slot < 8; ++slot) {
      const int d = frames[band][slot];
      for (int k = 0; k < 30; ++k) {
        for (int j = 0; j < 33; ++j) {
          // Frames are numbered along the rows of the grid. Frame 5 in three columns is column 5 %
          // 3 = 2 and row 5 / 3 = 1, so its corner is at (66, 30).
          const Rgba want{std::uint8_t(d % 3 * 33 + j), std::uint8_t(d / 3 * 30 + k), 7, 200};
          ASSERT_EQ(dance.At(slot * 33 + j, band * 30 + k), want)
              << "band " << band << " slot " << slot << " pixel " << j << "," << k;
        }
      }
    }
  }
  // The blank line has no name in dance.txt yet still takes up its band, rows 30 to 59, which must
  // be transparent black.
  for (int y = 30; y < 60; ++y) {
    for (int x = 0; x < 264; ++x) ASSERT_EQ(dance.At(x, y), Rgba{}) << x << "," << y;
  }
}

// Editor lines with the name list and bands they must give. `band_blank` needs one entry for each
// editor line, since the test indexes it by band without a range check.
struct NameListCase {
  const char* label;
  std::vector<std::string> lines;
  std::string dance_txt;
  std::vector<bool> band_blank;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const NameListCase& c, std::ostream* os) { *os << c.label; }

class NameListTest : public DanceExportTest, public ::testing::WithParamInterface<NameListCase> {};

TEST_P(NameListTest, WritesScenarioLineNamesAndBlanksOtherBands) {
  const NameListCase& c = GetParam();
  // The sheet is one solid colour, so the test sees whether a band was drawn and not which frame
  // went into it. Counts of 2 and 1 make cells of 2 x 2, hence a width of 16 and two rows for each
  // line.
  Load(Painted(4, 2, [](int, int) { return Rgba{9, 8, 7, 255}; }));
  EXPECT_EQ(Export("2", "1", c.lines).kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(messages_, Messages{kDone});
  EXPECT_EQ(ReadText(DanceTxt()), c.dance_txt);
  const Image dance = OracleImage(DancePng());
  ASSERT_EQ(dance.width, 16);
  ASSERT_EQ(dance.height, std::int32_t(2 * c.lines.size()));
  for (std::int32_t y = 0; y < dance.height; ++y) {
    const Rgba want = c.band_blank[y / 2] ? Rgba{} : Rgba{9, 8, 7, 255};
    for (std::int32_t x = 0; x < dance.width; ++x) ASSERT_EQ(dance.At(x, y), want) << x << "," << y;
  }
}

// A line counts as a scenario line when it has exactly nine tokens, a name and eight frames; with
// eight or ten it is skipped without an error. A quoted empty name is still a name: it gives an
// empty line in dance.txt and a drawn band. With no scenario line at all the export still ends
// with Done and an empty list.
INSTANTIATE_TEST_SUITE_P(
    Lines, NameListTest,
    ::testing::Values(NameListCase{"EightAndTenTokensSkipped",
                                   {"a 0 1 0 1 0 1 0", "b 0 1 0 1 0 1 0 1", "c 0 1 0 1 0 1 0 1 0"},
                                   "b\r\n",
                                   {true, false, true}},
                      NameListCase{"NumericName", {"12 0 1 0 1 1 0 1 0"}, "12\r\n", {false}},
                      NameListCase{"EmptyName",
                                   {"\"\" 0 0 0 0 0 0 0 0", "x 1 1 1 1 1 1 1 1"},
                                   "\r\nx\r\n",
                                   {false, false}},
                      NameListCase{
                          "NoScenarioLines", {"", "just words", "   "}, "", {true, true, true}}),
    [](const auto& info) { return info.param.label; });

// The two count texts as a user would type them. `dance_width` is eight cell widths on a sheet 32
// pixels wide.
struct CountCase {
  const char* label;
  std::string h, v;
  std::optional<std::int32_t> dance_width;  // nullopt: "wrong parameter."
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.label; }

class CountTextTest : public DanceExportTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountTextTest, ReadsCountsAsIntegerTextAndRejectsCountsThatLeaveNoCell) {
  const CountCase& c = GetParam();
  Load(Coordinates(32, 20, 255));
  const auto outcome = Export(c.h, c.v, {"a 0 0 0 0 0 0 0 0"});
  if (c.dance_width) {
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::kDone);
    EXPECT_EQ(messages_, Messages{kDone});
    EXPECT_EQ(OracleImage(DancePng()).width, *c.dance_width);
  } else {
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::kWrongParameter);
    EXPECT_EQ(messages_, Messages{kWrongParameter});
    // Counts are refused before anything is created, so the folder stays empty.
    EXPECT_TRUE(ListFolder(folder_.path()).empty());
  }
}

// `$10` is read as hexadecimal 16, so a cell is 32 / 16 = 2 wide. A decimal 3 gives 32 / 3 = 10.
// Counts of 33 across or 21 down divide to a cell size of 0 and are refused, while 32 and 20 leave
// a cell of one pixel and are accepted.
INSTANTIATE_TEST_SUITE_P(Counts, CountTextTest,
                         ::testing::Values(CountCase{"Zero", "0", "1", std::nullopt},
                                           CountCase{"ZeroDown", "1", "0", std::nullopt},
                                           CountCase{"TrailingSpace", "3 ", "1", std::nullopt},
                                           CountCase{"Empty", "", "1", std::nullopt},
                                           CountCase{"NotANumber", "three", "1", std::nullopt},
                                           CountCase{"Hexadecimal", "$10", "1", 8 * 2},
                                           CountCase{"Decimal", "3", "2", 8 * 10},
                                           CountCase{"WholeSheet", "32", "20", 8},
                                           CountCase{"AboveWidth", "33", "1", std::nullopt},
                                           CountCase{"AboveHeight", "1", "21", std::nullopt},
                                           CountCase{"Negative", "-1", "1", std::nullopt},
                                           CountCase{"NegativeDown", "1", "-2", std::nullopt}),
                         [](const auto& info) { return info.param.label; });

// One frame index tried on a sheet of 10 x 100 pixels with 40 cells down, so cells are 100 / 40 =
// 2 high. The colour type selects the copy path, alpha or key colour, and both must accept and
// refuse alike.
struct FrameCase {
  const char* label;
  int colour_type;
  std::string h;
  std::string frame;
  std::optional<std::pair<int, int>> cell;  // its top-left corner; nullopt: a syntax error
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.label; }

class FrameIndexTest : public DanceExportTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameIndexTest, CopiesCellsInsideTheSheetAndRejectsAllOthers) {
  const FrameCase& c = GetParam();
  WriteEarlierPair();
  Load(Coordinates(10, 100, 255), c.colour_type);
  const auto outcome = Export(c.h, "40", {"ok 0 0 0 0 0 0 0 0", "f " + c.frame + " 0 0 0 0 0 0 0"});
  if (c.cell) {
    ASSERT_EQ(outcome.kind, ExportOutcome::Kind::kDone);
    const Image dance = OracleImage(DancePng());
    // The count `h` is plain decimal in these cases, so `std::stoi` reads it as the export does:
    // cells are 10 or 5 wide.
    const std::int32_t w = 10 / std::stoi(c.h);
    for (int k = 0; k < 2; ++k) {
      for (int j = 0; j < w; ++j) {
        EXPECT_EQ(dance.At(j, 2 + k).r, c.cell->first + j);
        EXPECT_EQ(dance.At(j, 2 + k).g, c.cell->second + k);
      }
    }
  } else {
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::kSyntaxError);
    EXPECT_EQ(messages_, Messages{kScriptSyntaxError});
    EXPECT_EQ(outcome.line, 1);
    // The outcome carries the token as it was written, and `cell_outside` tells a readable index
    // with no cell on the sheet from text that is no number.
    EXPECT_EQ(outcome.token, c.frame);
    EXPECT_TRUE(outcome.cell_outside);
    ExpectEarlierPairUntouched();
  }
}

// The limit is the sheet and not the grid. Index 45 lies past the 40 rows counted but starts at y
// = 90 and is copied; index 50 starts at y = 100 and is refused. With two columns, -1 truncates to
// row 0 and column -1, so the column needs its own check. The lowest int times the cell height 2
// would wrap to 0 in 32 bits and pass for a cell inside.
INSTANTIATE_TEST_SUITE_P(
    TenByHundred, FrameIndexTest,
    ::testing::Values(FrameCase{"AlphaBelowTheGrid", 6, "1", "45", {{0, 90}}},
                      FrameCase{"KeyBelowTheGrid", 2, "1", "45", {{0, 90}}},
                      FrameCase{"AlphaPastTheBottom", 6, "1", "50", std::nullopt},
                      FrameCase{"KeyPastTheBottom", 2, "1", "50", std::nullopt},
                      FrameCase{"AlphaRowAbove", 6, "1", "-1", std::nullopt},
                      FrameCase{"KeyRowAbove", 2, "1", "-1", std::nullopt},
                      FrameCase{"AlphaColumnLeft", 6, "2", "-1", std::nullopt},
                      FrameCase{"KeyColumnLeft", 2, "2", "-1", std::nullopt},
                      FrameCase{"AlphaLowestInt", 6, "1", "-2147483648", std::nullopt},
                      FrameCase{"KeyHexadecimalIndex", 2, "2", "$b", {{5, 10}}}),
    [](const auto& info) { return info.param.label; });

struct PixelCase {
  const char* label;
  int colour_type;
  std::vector<Rgba> sheet;  // one row; the first pixel is the key colour
  std::vector<Rgba> arrives;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.label; }

class PixelPathTest : public DanceExportTest, public ::testing::WithParamInterface<PixelCase> {};

// The sheet is one row cut into cells of one pixel, so frame i is pixel i and `arrives` can be
// compared slot by slot. Sheets of fewer than eight pixels repeat through `i % count`.
TEST_P(PixelPathTest, EachPathGivesItsSamples) {
  const PixelCase& c = GetParam();
  const auto count = std::int32_t(c.sheet.size());
  Load(Image{count, 1, c.sheet}, c.colour_type);
  std::string line = "p";
  for (int i = 0; i < 8; ++i) line += " " + std::to_string(i % count);
  ASSERT_EQ(Export(std::to_string(count), "1", {line}).kind, ExportOutcome::Kind::kDone);
  const Image dance = OracleImage(DancePng());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dance.At(i, 0), c.arrives[i % count]) << "slot " << i;
}

// In the key colour case, pixels equal to the first one arrive with alpha 0 but keep their colour,
// and a difference of one in blue, 254 for 255, is enough to stay opaque. Sheets with alpha have
// no key: their first pixel keeps its alpha of 128.
INSTANTIATE_TEST_SUITE_P(
    Paths, PixelPathTest,
    ::testing::Values(
        // Colour is neither multiplied by alpha nor dropped at alpha 0.
        PixelCase{"AlphaKeepsColour",
                  6,
                  {{10, 20, 30, 128}, {10, 20, 30, 0}, {255, 0, 255, 255}},
                  {{10, 20, 30, 128}, {10, 20, 30, 0}, {255, 0, 255, 255}}},
        PixelCase{"GreyAlphaSpreadsGrey",
                  4,
                  {{77, 0, 0, 128}, {200, 0, 0, 0}, {0, 0, 0, 255}},
                  {{77, 77, 77, 128}, {200, 200, 200, 0}, {0, 0, 0, 255}}},
        PixelCase{"KeyColourExactMatchOnly",
                  2,
                  {{255, 0, 255, 255}, {255, 0, 255, 255}, {255, 0, 254, 255}, {0, 0, 0, 255}},
                  {{255, 0, 255, 0}, {255, 0, 255, 0}, {255, 0, 254, 255}, {0, 0, 0, 255}}}),
    [](const auto& info) { return info.param.label; });

TEST_F(DanceExportTest, GreyWithAlphaReadsNoByteBeyondItsRow) {
  // A wide grey-with-alpha sheet whose last cell ends at the row's end.
  const Image sheet = Painted(9, 2, [](std::int32_t x, std::int32_t y) {
    return Rgba{std::uint8_t(10 * x + y), 0, 0, std::uint8_t(255 - x)};
  });
  Load(sheet, 4);
  // Cells are 9 / 3 = 3 wide, so frame 2 covers columns 6 to 8. A grey row has one colour byte a
  // pixel; a copy that took three would start at byte 18 of a row of nine.
  ASSERT_EQ(Export("3", "1", {"g 2 2 2 2 2 2 2 2"}).kind, ExportOutcome::Kind::kDone);
  const Image dance = OracleImage(DancePng());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 24; ++x) {
      // `6 + x % 3` is the sheet column behind dance column x. For x = 23 and y = 1 it is 8, which
      // gives grey 81 and alpha 247.
      const auto grey = std::uint8_t(10 * (6 + x % 3) + y);
      EXPECT_EQ(dance.At(x, y), (Rgba{grey, grey, grey, std::uint8_t(255 - (6 + x % 3))}));
    }
  }
}

TEST_F(DanceExportTest, NoSheetLoadedFailsWithTheNoHeaderText) {
  try {
    // Counts and line are well formed, so the absent sheet is the sole reason to fail. It surfaces
    // as an exception and not as an outcome, and no message is sent.
    Export("1", "1", {"a 0 0 0 0 0 0 0 0"});
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Text(), png_messages::kNoValidHeader);
  }
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(ListFolder(folder_.path()).empty());
  // The counts are read first.
  EXPECT_EQ(Export("0", "1", {}).kind, ExportOutcome::Kind::kWrongParameter);
}

TEST_F(DanceExportTest, ChecksComeInOrderCountsCellSizeEmptinessThenLines) {
  Load(Coordinates(10, 10, 255));
  // Several inputs are wrong at once here, and the kind returned shows which check runs first. The
  // count 11 is readable but leaves a cell of 10 / 11 = 0 pixels, and that too comes before the
  // empty scenario.
  EXPECT_EQ(Export("x", "1", {}).kind, ExportOutcome::Kind::kWrongParameter);
  EXPECT_EQ(Export("11", "1", {}).kind, ExportOutcome::Kind::kWrongParameter);
  EXPECT_EQ(Export("1", "1", {}).kind, ExportOutcome::Kind::kScenarioEmpty);
  EXPECT_EQ(messages_, Messages{kScenarioEmpty});
  // The second line has nine tokens with one that is no number, so it is an error and not a
  // skipped line. `cell_outside` stays false because no index was read from it.
  const auto outcome = Export("1", "1", {"a 0 0 0 0 0 0 0 0", "b 0 0 zero 0 0 0 0 0", "c 9 0"});
  EXPECT_EQ(outcome.kind, ExportOutcome::Kind::kSyntaxError);
  EXPECT_EQ(outcome.line, 1);
  EXPECT_EQ(outcome.token, "zero");
  EXPECT_FALSE(outcome.cell_outside);
  EXPECT_TRUE(ListFolder(folder_.path()).empty());
}

TEST_F(DanceExportTest, DanceSheetBeyondPngSizeFailsAsOutOfMemory) {
  // One cell is the whole sheet, 40000 rows high. 60000 bands make 2400000000 rows, above the
  // 2147483647 that PNG allows and beyond a signed 32-bit product, so the height has to be checked
  // in a wider type.
  Load(Coordinates(10, 40000, 255));
  const std::vector<std::string> lines(60000, "a 0 0 0 0 0 0 0 0");  // 60000 x 40000 rows
  try {
    Export("1", "1", lines);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Text(), png_messages::kOutOfMemory);
  }
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(ListFolder(folder_.path()).empty());
}

// An export that must fail over an earlier pair. `load_sheet` also tells how: without a sheet the
// failure is thrown, with one it comes back as an outcome.
struct FailingExportCase {
  const char* label;
  bool load_sheet;
  std::string h;
  std::vector<std::string> lines;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FailingExportCase& c, std::ostream* os) { *os << c.label; }

class FailingExportTest : public DanceExportTest,
                          public ::testing::WithParamInterface<FailingExportCase> {};

TEST_P(FailingExportTest, LeavesTheEarlierPairAsItWas) {
  const FailingExportCase& c = GetParam();
  WriteEarlierPair();
  if (c.load_sheet) Load(Coordinates(10, 10, 255));
  try {
    // Both ways of failing pass through here. A returned outcome must not be Done, and an
    // exception is accepted only where no sheet was loaded.
    EXPECT_NE(Export(c.h, "1", c.lines).kind, ExportOutcome::Kind::kDone);
  } catch (const Failure&) {
    EXPECT_FALSE(c.load_sheet);
  }
  EXPECT_EQ(std::count(messages_.begin(), messages_.end(), kDone), 0);
  ExpectEarlierPairUntouched();

  // A good export then replaces both, leaving nothing of the longer list.
  if (!c.load_sheet) Load(Coordinates(10, 10, 255));
  // Two cells across a sheet of 10 pixels are 5 wide each, so the new picture is 40 wide. Its
  // width and the single name show that both files were replaced.
  ASSERT_EQ(Export("2", "2", {"x 0 1 2 3 3 2 1 0"}).kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(ReadText(DanceTxt()), "x\r\n");
  EXPECT_EQ(OracleImage(DancePng()).width, 40);
  EXPECT_EQ(ListFolder(folder_.path()), (std::vector<std::string>{"dance.png", "dance.txt"}));
}

// The last two cases fail in the final slot of the second line, after everything else has been
// accepted, so lines written out as they are read would already have damaged the pair. In
// `CellOutside`, frame 1 with one column starts at y = 10, just past a sheet of 10 rows.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailingExportTest,
    ::testing::Values(
        FailingExportCase{"WrongParameter", true, "0", {"a 0 0 0 0 0 0 0 0"}},
        FailingExportCase{"NoCell", true, "11", {"a 0 0 0 0 0 0 0 0"}},
        FailingExportCase{"NoSheet", false, "1", {"a 0 0 0 0 0 0 0 0"}},
        FailingExportCase{"EmptyScenario", true, "1", {}},
        FailingExportCase{
            "BadTokenAfterGoodLines", true, "1", {"a 0 0 0 0 0 0 0 0", "b 0 0 0 0 0 0 0 0x"}},
        FailingExportCase{"CellOutside", true, "1", {"a 0 0 0 0 0 0 0 0", "b 0 0 0 0 0 0 0 1"}}),
    [](const auto& info) { return info.param.label; });

// A directory bearing the file's name makes creation fail with EISDIR, whatever rights the test
// runs with. The message must hold the absolute path of the file in question.
TEST_F(DanceExportTest, UncreatableFileFailsWithItsFullPath) {
  Load(Coordinates(8, 8, 255));
  for (const char* name : {"dance.txt", "dance.png"}) {
    TempDir folder;
    std::filesystem::create_directory(folder.File(name));
    ExportInputs inputs{folder.path(), "1", "1", {"a 0 0 0 0 0 0 0 0"}};
    try {
      ExportDance(inputs, sheet_, [this](const std::string& text) { messages_.push_back(text); });
      FAIL() << "no failure for " << name;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Text(), CreateFailureText(folder.File(name), EISDIR));
      EXPECT_NE(failure.Text().find(AbsolutePath(folder.File(name))), std::string::npos);
    }
    EXPECT_TRUE(messages_.empty());
    // The files are put in place together or not at all: nothing beside the folder.
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::string>{name});
  }
}

TEST_F(DanceExportTest, FailingWriteKeepsTheEarlierFile) {
  Load(Coordinates(8, 8, 255));
  // The name list is five bytes, `new` with CR and LF. Room for 2 bytes runs out inside it; room
  // for 5 + 40 runs out in the picture, just after the 33 bytes of its signature and IHDR chunk.
  const std::vector<std::string> lines = {"new 0 0 0 0 0 0 0 0"};
  // Failing inside dance.txt or inside dance.png leaves both.
  for (std::size_t budget : {std::size_t(2), std::size_t(5 + 40)}) {
    // The pair is written anew for each budget, so damage from the first failure cannot carry over
    // into the second.
    WriteEarlierPair();
    try {
      std::size_t room = budget;
      Export("1", "1", lines, testing::DiskWithRoom(room));
      FAIL() << "no failure with a budget of " << budget;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Text(), kWriteFailureText);
    }
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(ListFolder(folder_.path()), (std::vector<std::string>{"dance.png", "dance.txt"}));
    EXPECT_EQ(ReadText(DanceTxt()), kEarlierNames);
    EXPECT_EQ(ReadBytes(DancePng()), kEarlierPng);
  }
}

// The file as the encoder must lay it out: signature, IHDR, the Sub-filtered
// rows deflated at level 9 (window 15, memory level 8, default strategy) in
// IDAT chunks of 65535 bytes, IEND.
std::vector<std::uint8_t> ExpectedPngBytes(const Image& image) {
  std::vector<std::uint8_t> rows;
  for (std::int32_t y = 0; y < image.height; ++y) {
    // A filter byte comes before the samples of a row; 1 stands for Sub, which stores the
    // difference from the pixel to the left.
    rows.push_back(1);
    for (std::int32_t x = 0; x < image.width; ++x) {
      const Rgba p = image.At(x, y);
      // The first pixel of a row has no left neighbour and is measured against zeros. Differences
      // wrap modulo 256: 10 after 20 is stored as 246.
      const Rgba left = x > 0 ? image.At(x - 1, y) : Rgba{};
      rows.insert(rows.end(), {std::uint8_t(p.r - left.r), std::uint8_t(p.g - left.g),
                               std::uint8_t(p.b - left.b), std::uint8_t(p.a - left.a)});
    }
  }
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // `deflateBound` needs the initialised stream, as the bound depends on its settings. With that
  // much room a single call with `Z_FINISH` completes, which the expectation on `Z_STREAM_END`
  // confirms.
  std::vector<std::uint8_t> zlib(deflateBound(&z, rows.size()));
  z.next_in = rows.data();
  z.avail_in = uInt(rows.size());
  z.next_out = zlib.data();
  z.avail_out = uInt(zlib.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // The buffer was sized for the worst case. It is cut to the bytes produced before the chunks are
  // taken from it, or padding would end up in the last IDAT.
  zlib.resize(z.total_out);
  deflateEnd(&z);

  testing::PngBuilder png;
  std::vector<std::uint8_t> ihdr = testing::Be32(image.width);
  for (std::uint8_t b : testing::Be32(image.height)) ihdr.push_back(b);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  png.Signature().Chunk("IHDR", ihdr);
  // The last chunk takes what remains: a stream of 70000 bytes becomes chunks of 65535 and 4465.
  for (std::size_t at = 0; at < zlib.size(); at += 65535) {
    const std::size_t end = std::min(zlib.size(), at + 65535);
    png.Chunk("IDAT", std::vector<std::uint8_t>(zlib.begin() + at, zlib.begin() + end));
  }
  png.Iend();
  return png.data();
}

TEST_F(DanceExportTest, DancePngHoldsTheComposedPixelsInTheExpectedBytes) {
  // The fixed seed makes the sheet the same on each run. Random samples compress badly, which
  // helps the file outgrow one IDAT chunk.
  std::mt19937 random(7);
  const Image sheet = Painted(64, 64, [&random](std::int32_t, std::int32_t) {
    const auto v = random();
    return Rgba{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                std::uint8_t(v >> 24)};
  });
  Load(sheet);
  std::vector<std::string> lines;
  for (int l = 0; l < 60; ++l) {
    std::string line = "n" + std::to_string(l);
    for (int i = 0; i < 8; ++i) line += " " + std::to_string((l * 8 + i) * 7 % 16);
    lines.push_back(l % 9 == 4 ? "" : line);
  }
  ASSERT_EQ(Export("4", "4", lines).kind, ExportOutcome::Kind::kDone);

  const Image dance = OracleImage(DancePng());
  ASSERT_EQ(dance.width, 128);
  ASSERT_EQ(dance.height, 60 * 16);
  // Two independent decoders must agree before the pixels are compared with the sheet, so a
  // mistake in one does not pass unnoticed.
  EXPECT_EQ(OwnDecoderImage(DancePng()).pixels, dance.pixels);
  for (int l = 0; l < 60; ++l) {
    for (int i = 0; i < 8; ++i) {
      const int d = (l * 8 + i) * 7 % 16;
      for (int k = 0; k < 16; ++k) {
        for (int j = 0; j < 16; ++j) {
          // Frame 14 in a grid of four is column 2 and row 3, so its corner on the sheet is (32,
          // 48).
          const Rgba want = l % 9 == 4 ? Rgba{} : sheet.At(d % 4 * 16 + j, d / 4 * 16 + k);
          ASSERT_EQ(dance.At(i * 16 + j, l * 16 + k), want) << "line " << l << " slot " << i;
        }
      }
    }
  }
  const std::vector<std::uint8_t> bytes = ReadBytes(DancePng());
  // Signature, IHDR, IEND and the frame of one IDAT come to 57 bytes. A file more than 100 bytes
  // above 65535 must therefore hold a second IDAT, without which the chunk size would go untested.
  ASSERT_GT(bytes.size(), 65535u + 100) << "the fixture should span two IDAT chunks or more";
  // The expected file is rebuilt from the decoded pixels, already checked against the sheet above,
  // so a mismatch here points to filter, compression or chunk layout. Comparing inside
  // `EXPECT_TRUE` keeps a failure from printing both byte vectors.
  EXPECT_TRUE(bytes == ExpectedPngBytes(dance));
}

}  // namespace
}  // namespace velmora
