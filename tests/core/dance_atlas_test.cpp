// The engine atlas beside the dance set: names as engines see them, frame
// rectangles that are the cells dance.png holds, and the atlas written only
// by an export that writes everything else.
#include "core/dance_atlas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/support/disk_options.h"
#include "tests/support/png_builder.h"
#include "tests/support/png_oracle.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using json = nlohmann::ordered_json;  // keeps the order the file lists the names in
using testing::ReadText;
using testing::TempDir;

// Cell d of the 4 x 2 grid of 3 x 2 pixel cells is painted in one colour
// that names it; the sheet has alpha, so the export copies it unchanged.
constexpr int kAcross = 4, kDown = 2, kCellW = 3, kCellH = 2;
// R, G, B and alpha of a cell from 0 to 7. Each channel changes with the cell: cell 3 is 43, 197,
// 9, 103, so a frame copied from the wrong cell, or with channels swapped, cannot pass for the
// right one.
std::vector<std::uint8_t> CellColour(int cell) {
  return {std::uint8_t(40 + cell), std::uint8_t(200 - cell), std::uint8_t(cell * 3),
          std::uint8_t(100 + cell)};
}

// Loads the painted sheet before each test and exports it into a folder of its own. The sheet file
// lies in a second folder, so a listing of the export folder shows only what the export left
// there.
class DanceAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<std::uint8_t>> rows(kDown * kCellH);
    for (int y = 0; y < kDown * kCellH; ++y) {
      for (int x = 0; x < kAcross * kCellW; ++x) {
        // Whole division finds the cell of a pixel: x = 7, y = 3 lies in column 2 of row 1, which
        // is cell 1 · 4 + 2 = 6.
        const std::vector<std::uint8_t> c = CellColour(y / kCellH * kAcross + x / kCellW);
        rows[y].insert(rows[y].end(), c.begin(), c.end());
      }
    }
    const std::string path = sheet_dir_.File("sheet.png");
    // Colour type 6 at 8 bits is RGBA, 12 x 4 pixels in all.
    testing::WriteBytes(path, testing::MakePng(kAcross * kCellW, kDown * kCellH, 8, 6, rows));
    sheet_.LoadSheet(path);
  }

  // Runs one export with V fixed at "2". H is a text, so that a test can pass an unusable one. The
  // defaults give no prefix and ordinary writing.
  ExportOutcome Export(const std::vector<std::string>& lines, AtlasFormat atlas,
                       const std::string& h = "4", int fps = kDefaultFps,
                       const std::string& prefix = "", const FileWriteOptions& writing = {}) {
    // Cleared first, so messages_ holds those of the latest export alone, also when that export
    // throws.
    messages_.clear();
    ExportInputs inputs{folder_.path(), h, "2", lines, atlas, fps, prefix};
    inputs.writing = writing;
    return ExportDance(inputs, sheet_, [this](const std::string& m) { messages_.push_back(m); });
  }

  // Throws when the file is missing content or is not valid JSON, so each use also checks that the
  // atlas can be parsed.
  json DanceJson() const { return json::parse(ReadText(folder_.File("dance.json"))); }

  TempDir sheet_dir_;
  TempDir folder_;
  BasePatternSheet sheet_;
  std::vector<std::string> messages_;
};

// One export and what it must give. The names hold one entry for each line that is exported, which
// can be fewer than the editor lines.
struct NamesCase {
  const char* label;
  std::vector<std::string> lines;
  std::vector<std::string> names;  // the animations, in order, as JSON holds them
  std::string dance_txt;           // unchanged bytes
  std::string prefix = "";
};

// GoogleTest finds this by its name and prints the label in place of the raw bytes of the case.
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.label; }

// The parameter comes in through the interface class because DanceAtlasTest already derives from
// ::testing::Test; TestWithParam would add a second such base.
class AtlasNamesTest : public DanceAtlasTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(AtlasNamesTest, FramesAndAnimationsFollowTheLines) {
  const NamesCase& c = GetParam();
  ASSERT_EQ(Export(c.lines, AtlasFormat::kJson, "4", kDefaultFps, c.prefix).kind,
            ExportOutcome::Kind::kDone);
  // A finished export reports exactly one message.
  EXPECT_EQ(messages_, std::vector<std::string>{kDone});
  EXPECT_EQ(ReadText(folder_.File("dance.txt")), c.dance_txt);

  const json atlas = DanceJson();
  std::vector<std::string> animation_names;
  for (const auto& [name, frames] : atlas["animations"].items()) {
    animation_names.push_back(name);
    ASSERT_EQ(frames.size(), 8u);
    // An animation lists its frames as its own name, a slash and the slot: "walk/0" to "walk/7".
    for (int i = 0; i < 8; ++i) EXPECT_EQ(frames[i], name + "/" + std::to_string(i));
  }
  EXPECT_EQ(animation_names, c.names);

  // One frame per slot, line by line, slot by slot, keyed by the names the
  // animations use.
  const json& frames = atlas["frames"];
  ASSERT_EQ(frames.size(), 8 * c.names.size());
  // Counts frames in file order, which ordered_json keeps. k / 8 is the animation and k % 8 the
  // slot, so frame 11 is slot 3 of the second one.
  std::size_t k = 0;
  for (const auto& [key, frame] : frames.items()) {
    EXPECT_EQ(key, atlas["animations"][c.names[k / 8]][k % 8]);
    EXPECT_EQ(frame["filename"], key);
    ++k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, AtlasNamesTest,
    ::testing::Values(
        NamesCase{"distinct names",
                  {"walk 0 1 2 3 4 5 6 7", "run 7 6 5 4 3 2 1 0"},
                  {"walk", "run"},
                  "walk\r\nrun\r\n"},
        NamesCase{"repeated names count from 2 on their later lines",
                  {"walk 0 0 0 0 0 0 0 0", "walk 1 1 1 1 1 1 1 1", "jump 2 2 2 2 2 2 2 2",
                   "walk 3 3 3 3 3 3 3 3", "jump 4 4 4 4 4 4 4 4"},
                  {"walk", "walk~2", "jump", "walk~3", "jump~2"},
                  "walk\r\nwalk\r\njump\r\nwalk\r\njump\r\n"},
        NamesCase{"a suffix that a line holds as its own name is skipped",
                  {"walk 0 0 0 0 0 0 0 0", "walk 1 1 1 1 1 1 1 1", "walk~2 2 2 2 2 2 2 2 2"},
                  {"walk", "walk~3", "walk~2"},
                  "walk\r\nwalk\r\nwalk~2\r\n"},
        NamesCase{"bytes that are not UTF-8 become \\xNN text in the atlas only",
                  {"caf\xE9 0 1 2 3 4 5 6 7", "\xFF\xFE 0 1 2 3 4 5 6 7", "\xFE 0 1 2 3 4 5 6 7",
                   "ok\xE3\x81 0 1 2 3 4 5 6 7", "\xED\xA0\x80 0 1 2 3 4 5 6 7"},
                  {"caf\\xE9", "\\xFF\\xFE", "\\xFE", "ok\\xE3\\x81", "\\xED\\xA0\\x80"},
                  "caf\xE9\r\n\xFF\xFE\r\n\xFE\r\nok\xE3\x81\r\n\xED\xA0\x80\r\n"},
        NamesCase{"names that differ only in bad bytes stay distinct",
                  {"a\xFF 0 1 2 3 4 5 6 7", "a\xFE 0 1 2 3 4 5 6 7", "a\\xFF 0 1 2 3 4 5 6 7"},
                  {"a\\xFF", "a\\xFE", "a\\xFF~2"},
                  "a\xFF\r\na\xFE\r\na\\xFF\r\n"},
        NamesCase{
            "names JavaScript objects hold get an underscore",
            {"__proto__ 0 1 2 3 4 5 6 7", "constructor 0 1 2 3 4 5 6 7",
             "__proto___ 0 1 2 3 4 5 6 7", "toString 0 1 2 3 4 5 6 7", "proto 0 1 2 3 4 5 6 7"},
            {"__proto___", "constructor_", "__proto___~2", "toString_", "proto"},
            "__proto__\r\nconstructor\r\n__proto___\r\ntoString\r\nproto\r\n"},
        NamesCase{"an empty name is named after its editor line",
                  {"\"\" 0 1 2 3 4 5 6 7", "", "\"\" 0 1 2 3 4 5 6 7", "line1 0 1 2 3 4 5 6 7"},
                  {"line1", "line3", "line1~2"},
                  "\r\n\r\nline1\r\n"},
        NamesCase{"a prefix goes before every name",
                  {"walk 0 1 2 3 4 5 6 7", "\"\" 0 1 2 3 4 5 6 7", "walk 0 1 2 3 4 5 6 7"},
                  {"hero:walk", "hero:line2", "hero:walk~2"},
                  "walk\r\n\r\nwalk\r\n",
                  "hero:"},
        NamesCase{"a prefix can make a name special, or keep it from being so",
                  {"proto__ 0 1 2 3 4 5 6 7", "__proto__ 0 1 2 3 4 5 6 7"},
                  {"__proto___", "____proto__"},
                  "proto__\r\n__proto__\r\n",
                  "__"},
        NamesCase{
            "quotes, backslashes and blanks survive the round trip",
            {"\"say \"\"hi\"\"\" 0 1 2 3 4 5 6 7", "back\\slash\\ 0 1 2 3 4 5 6 7",
             "\"tab\there\" 0 1 2 3 4 5 6 7",
             "\xE3\x81\x8A\xE3\x81\xA9\xE3\x82\x8A 0 1 2 3 4 5 6 7"},
            {"say \"hi\"", "back\\slash\\", "tab\there", "\xE3\x81\x8A\xE3\x81\xA9\xE3\x82\x8A"},
            "say \"hi\"\r\nback\\slash\\\r\ntab\there\r\n"
            "\xE3\x81\x8A\xE3\x81\xA9\xE3\x82\x8A\r\n"}));

TEST_F(DanceAtlasTest, FrameRectanglesAreTheCellsDancePngHolds) {
  // The skipped lines keep their bands: the rectangles follow editor lines.
  const std::vector<std::string> lines = {"", "spin 0 1 2 3 4 5 6 7", "not a scenario line",
                                          "back 7 6 5 4 3 2 1 0", "mixed 5 5 0 $7 2 6 1 3"};
  // The cells each exported line asks for, slot by slot. The last line repeats cell 5 and writes 7
  // as "$7".
  const std::vector<std::vector<int>> cells = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {5, 5, 0, 7, 2, 6, 1, 3}};
  ASSERT_EQ(Export(lines, AtlasFormat::kJson).kind, ExportOutcome::Kind::kDone);

  const testing::OracleImage png = testing::OracleDecode(folder_.File("dance.png"));
  const json atlas = DanceJson();
  EXPECT_EQ(atlas["meta"]["image"], "dance.png");
  EXPECT_EQ(atlas["meta"]["format"], "RGBA8888");
  EXPECT_EQ(atlas["meta"]["scale"], "1");
  // The size in the atlas must be that of the decoded picture, not merely a value worked out the
  // same way.
  EXPECT_EQ(atlas["meta"]["size"], (json{{"w", png.width}, {"h", png.height}}));

  const json& frames = atlas["frames"];
  ASSERT_EQ(frames.size(), 24u);
  std::vector<std::int64_t> tops;
  std::size_t k = 0;
  for (const auto& [key, f] : frames.items()) {
    const std::int64_t x = f["frame"]["x"], y = f["frame"]["y"], w = f["frame"]["w"],
                       h = f["frame"]["h"];
    EXPECT_EQ(w, kCellW);
    EXPECT_EQ(h, kCellH);
    EXPECT_EQ(f["rotated"], false);
    EXPECT_EQ(f["trimmed"], false);
    // Frames are neither trimmed nor rotated, so the source rectangle is the full cell and starts
    // at 0, 0.
    EXPECT_EQ(f["spriteSourceSize"], (json{{"x", 0}, {"y", 0}, {"w", w}, {"h", h}}));
    EXPECT_EQ(f["sourceSize"], (json{{"w", w}, {"h", h}}));
    // Slot 0 of each line gives the top of its band.
    if (k % 8 == 0) tops.push_back(y);
    const std::vector<std::uint8_t> want = CellColour(cells[k / 8][k % 8]);
    for (std::int64_t py = y; py < y + h; ++py) {
      for (std::int64_t px = x; px < x + w; ++px) {
        // The decoded picture has four samples a pixel, row after row.
        const std::size_t at = (std::size_t(py) * png.width + std::size_t(px)) * 4;
        for (int s = 0; s < 4; ++s) {
          // The decoded samples are on the 16-bit scale, where an 8-bit value v is v · 257: 40 is
          // 10280, and the division gives 40 back.
          ASSERT_EQ(png.rgba[at + s] / 257, want[s]) << key << " at " << px << "," << py;
        }
      }
    }
    ++k;
  }
  EXPECT_EQ(tops, (std::vector<std::int64_t>{1 * kCellH, 3 * kCellH, 4 * kCellH}));
}

// Frames a second, and the whole milliseconds each frame lasts.
struct Timing {
  int fps;
  int duration_ms;
};
// The duration is 1000 / fps rounded to the nearest whole number: 1000 / 7 = 142.9 gives 143, 1000
// / 12 = 83.3 gives 83 and 1000 / 60 = 16.7 gives 17.
constexpr Timing kTimings[] = {{1, 1000}, {7, 143}, {8, 125}, {12, 83}, {24, 42}, {60, 17}};

TEST_F(DanceAtlasTest, EveryFrameOfBothJsonLayoutsCarriesItsDuration) {
  for (const Timing& t : kTimings) {
    for (const AtlasFormat format : {AtlasFormat::kJson, AtlasFormat::kAseprite}) {
      ASSERT_EQ(Export({"a 0 1 2 3 4 5 6 7", "b 7 6 5 4 3 2 1 0"}, format, "4", t.fps).kind,
                ExportOutcome::Kind::kDone);
      const json atlas = DanceJson();
      ASSERT_EQ(atlas["frames"].size(), 16u);
      for (const auto& [key, frame] : atlas["frames"].items()) {
        // Checked apart from the value, because the JSON library compares 125.0 and 125 as equal
        // and a fraction in the file would go unnoticed.
        ASSERT_TRUE(frame["duration"].is_number_integer()) << key;
        EXPECT_EQ(frame["duration"], t.duration_ms) << t.fps << " fps, frame " << key;
      }
    }
  }
}

TEST_F(DanceAtlasTest, GodotSpeedIsTheFramesASecond) {
  for (const Timing& t : kTimings) {
    ASSERT_EQ(Export({"a 0 1 2 3 4 5 6 7"}, AtlasFormat::kGodot, "4", t.fps).kind,
              ExportOutcome::Kind::kDone);
    // The search text runs from the key to the end of the line, so 1 fps cannot be found inside a
    // longer number. The speed is written with a decimal, as in 12.0.
    EXPECT_NE(
        ReadText(folder_.File("dance.tres")).find("\"speed\": " + std::to_string(t.fps) + ".0\r\n"),
        std::string::npos)
        << t.fps;
  }
}

// The aseprite layout: the json layout's frames in the same order, keyed by
// their index as text, one tag per line in line order, and the animations
// map naming the same keys.
TEST_F(DanceAtlasTest, AsepriteLayoutKeysFramesByIndexAndTagsEveryLine) {
  const std::vector<std::string> lines = {"walk 0 1 2 3 4 5 6 7", "not a line",
                                          "walk 7 6 5 4 3 2 1 0", "\"\" 1 1 1 1 1 1 1 1"};
  ASSERT_EQ(Export(lines, AtlasFormat::kJson, "4", 12, "p.").kind, ExportOutcome::Kind::kDone);
  // Read before the next export, which writes the other layout to the same dance.json.
  const json by_name = DanceJson();
  ASSERT_EQ(Export(lines, AtlasFormat::kAseprite, "4", 12, "p.").kind, ExportOutcome::Kind::kDone);
  const json by_index = DanceJson();

  const std::vector<std::string> names = {"p.walk", "p.walk~2", "p.line4"};
  ASSERT_EQ(by_index["frames"].size(), 24u);
  std::vector<json> named_frames;
  for (const auto& [key, frame] : by_name["frames"].items()) named_frames.push_back(frame);
  int k = 0;
  for (const auto& [key, frame] : by_index["frames"].items()) {
    EXPECT_EQ(key, std::to_string(k));
    EXPECT_EQ(frame["filename"], key);
    // Only the key and the file name may differ between the layouts. Putting the index into a copy
    // of the named frame lets the rest be compared in one step, rectangle and duration included.
    json same = named_frames[k];
    same["filename"] = key;
    EXPECT_EQ(frame, same) << key;
    ++k;
  }

  // A tag spans the eight frames of its line with both ends included: 0 to 7, 8 to 15 and 16 to
  // 23.
  const json& tags = by_index["meta"]["frameTags"];
  ASSERT_EQ(tags.size(), 3u);
  for (int l = 0; l < 3; ++l) {
    EXPECT_EQ(
        tags[l],
        (json{{"name", names[l]}, {"from", 8 * l}, {"to", 8 * l + 7}, {"direction", "forward"}}));
    // A whole number written as 8.0 would pass the comparison above, so the type is checked as
    // well.
    EXPECT_TRUE(tags[l]["from"].is_number_integer());
    EXPECT_TRUE(tags[l]["to"].is_number_integer());
  }
  std::vector<std::string> animation_names;
  for (const auto& [name, sequence] : by_index["animations"].items()) {
    // The size before the name is added is the index of this animation; slot 3 of the second one
    // is frame 8 + 3, written "11".
    const int l = static_cast<int>(animation_names.size());
    animation_names.push_back(name);
    ASSERT_EQ(sequence.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sequence[i], std::to_string(8 * l + i));
  }
  EXPECT_EQ(animation_names, names);

  // The tags are taken out of a copy; what remains must equal the meta block of the json layout.
  json meta = by_index["meta"];
  meta.erase("frameTags");
  EXPECT_EQ(meta, by_name["meta"]);
}

TEST_F(DanceAtlasTest, ALongAtlasIsWrittenWholeBlockByBlock) {
  // Far more text than one block of the writer.
  std::vector<std::string> lines(2000, "again 0 1 2 3 4 5 6 7");
  // One blank line in the middle, so that the later bands no longer match the count of exported
  // lines.
  lines[1000] = "";
  for (const AtlasFormat format :
       {AtlasFormat::kAseprite, AtlasFormat::kGodot, AtlasFormat::kJson}) {
    ASSERT_EQ(Export(lines, format).kind, ExportOutcome::Kind::kDone);
    // The atlas the export should have described: frames of one cell in a picture 8 cells wide,
    // with a band for each of the 2000 editor lines.
    DanceAtlas atlas{kCellW, kCellH, 8 * kCellW, 2000 * kCellH, {}};
    for (std::int64_t l = 0; l < 2000; ++l) {
      if (l != 1000) atlas.lines.push_back({"again", l});
    }
    const std::string text = ReadText(folder_.File(AtlasFileName(format)));
    EXPECT_GT(text.size(), 1000000u);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of over a million
    // bytes.
    EXPECT_TRUE(text == AtlasText(format, atlas)) << AtlasFileName(format);
  }
  // The json format runs last, so dance.json now holds its text and not that of the aseprite
  // layout. With one line of 2000 blank, the last repeat is number 1999.
  EXPECT_EQ(DanceJson()["animations"].size(), 1999u);
  EXPECT_TRUE(DanceJson()["animations"].contains("again~1999"));
}

TEST_F(DanceAtlasTest, NoAtlasUnlessAskedFor) {
  ASSERT_EQ(Export({"a 0 1 2 3 4 5 6 7"}, AtlasFormat::kNone).kind, ExportOutcome::Kind::kDone);
  EXPECT_EQ(testing::ListFolder(folder_.path()),
            (std::vector<std::string>{"dance.png", "dance.txt"}));
}

TEST_F(DanceAtlasTest, AnExportThatEndsEarlyWritesNoAtlas) {
  // The "x" in the last slot is no number, so the line is a syntax error. The call after it fails
  // on the H count of 0.
  EXPECT_EQ(Export({"a 0 1 2 3 4 5 6 x"}, AtlasFormat::kJson).kind,
            ExportOutcome::Kind::kSyntaxError);
  EXPECT_EQ(Export({"a 0 1 2 3 4 5 6 7"}, AtlasFormat::kGodot, "0").kind,
            ExportOutcome::Kind::kWrongParameter);
  // Neither early end may leave anything, not even the picture or the names.
  EXPECT_TRUE(testing::ListFolder(folder_.path()).empty());

  // dance.png cannot be written: neither the names nor the atlas that would
  // describe it are written either.
  std::filesystem::create_directory(folder_.File("dance.png"));
  EXPECT_THROW(Export({"a 0 1 2 3 4 5 6 7"}, AtlasFormat::kJson), Failure);
  EXPECT_TRUE(messages_.empty());
  // What is left is the directory made above, so the failed write left no temporary file either.
  EXPECT_EQ(testing::ListFolder(folder_.path()), (std::vector<std::string>{"dance.png"}));
}

TEST_F(DanceAtlasTest, AnAtlasThatCannotBeWrittenIsReportedAndNotDone) {
  // The two formats write to different files, so each is blocked under its own name.
  for (const AtlasFormat format : {AtlasFormat::kJson, AtlasFormat::kGodot}) {
    const std::string atlas_path = folder_.File(AtlasFileName(format));
    // A directory under the atlas's name makes creating that file fail with EISDIR, while the
    // other outputs are not in its way.
    std::filesystem::create_directory(atlas_path);
    try {
      Export({"a 0 1 2 3 4 5 6 7"}, format);
      ADD_FAILURE() << "no failure for " << atlas_path;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Text(), CreateFailureText(atlas_path, EISDIR));
    }
    EXPECT_TRUE(messages_.empty());  // no "Done."
    // Clears the name again. std::filesystem::remove throws for a directory that is not empty, so
    // anything written into it would show here.
    std::filesystem::remove(atlas_path);
  }
}

TEST_F(DanceAtlasTest, AFullDiskLeavesTheEarlierAtlasWhole) {
  ASSERT_EQ(Export({"a 0 1 2 3 4 5 6 7"}, AtlasFormat::kNone).kind, ExportOutcome::Kind::kDone);
  // An export without an atlas measures how many bytes the picture and the names take; the same
  // line gives the same pair again below.
  const std::uintmax_t pair_bytes = std::filesystem::file_size(folder_.File("dance.txt")) +
                                    std::filesystem::file_size(folder_.File("dance.png"));
  testing::WriteText(folder_.File("dance.json"), "earlier");
  // Enough for the pair and 10 bytes more, so the disk fills up in the middle of the atlas.
  std::size_t room = pair_bytes + 10;
  try {
    Export({"a 0 1 2 3 4 5 6 7"}, AtlasFormat::kJson, "4", kDefaultFps, "",
           testing::DiskWithRoom(room));
    ADD_FAILURE() << "the atlas fitted in 10 bytes";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Text(), kWriteFailureText);
  }
  EXPECT_TRUE(messages_.empty());
  // The earlier text is still complete, so the new atlas must not be written over it before it is
  // whole.
  EXPECT_EQ(ReadText(folder_.File("dance.json")), "earlier");
  // The picture and the names were finished before the atlas failed and stay; no partly written
  // file is left beside them.
  EXPECT_EQ(testing::ListFolder(folder_.path()),
            (std::vector<std::string>{"dance.json", "dance.png", "dance.txt"}));
}

TEST(DanceAtlasText, JsonLinesEndInCrLf) {
  // One line of 2 x 3 cells in band 0: eight slots make the picture 16 wide, and one band makes it
  // 3 high.
  DanceAtlas atlas{2, 3, 16, 3, {{"a", 0}}};
  const std::string text = AtlasText(AtlasFormat::kJson, atlas);
  // Guards the substr below, whose start would wrap around for a text shorter than two bytes.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_EQ(text[i - 1], '\r') << "at byte " << i;
    }
  }
  EXPECT_EQ(json::parse(text)["meta"]["size"], (json{{"w", 16}, {"h", 3}}));

  // Every line skipped: still a valid atlas, with nothing in it.
  const json empty = json::parse(AtlasText(AtlasFormat::kJson, DanceAtlas{2, 3, 16, 3, {}}));
  // Both must be empty objects and not null, so that a reader can go through them without a
  // special case.
  EXPECT_EQ(empty["frames"], json::object());
  EXPECT_EQ(empty["animations"], json::object());
}

TEST(DanceAtlasText, GodotSpriteFrames) {
  // Two lines of 4 x 5 cells, the second in band 2 under a repeated name
  // with a quote and a backslash.
  DanceAtlas atlas{4, 5, 32, 15, {{"a\"b\\", 0}, {"a\"b\\", 2}}};
  const std::string text = AtlasText(AtlasFormat::kGodot, atlas);
  // The 18 load steps are the 16 frame textures, the dance.png texture and the resource itself.
  std::string expected =
      "[gd_resource type=\"SpriteFrames\" load_steps=18 format=3]\r\n\r\n"
      "[ext_resource type=\"Texture2D\" path=\"dance.png\" id=\"dance\"]\r\n\r\n";
  for (int l = 0; l < 2; ++l) {
    // The ids use the position in the list, the rectangles use the band: the second line is entry
    // 1 but band 2, so its frames lie at y = 2 · 5 = 10, which is 10 · l here. A slot is 4 pixels
    // wide, so slot 3 starts at x = 12.
    for (int i = 0; i < 8; ++i) {
      expected += "[sub_resource type=\"AtlasTexture\" id=\"frame_" + std::to_string(l) + "_" +
                  std::to_string(i) + "\"]\r\natlas = ExtResource(\"dance\")\r\nregion = Rect2(" +
                  std::to_string(4 * i) + ", " + std::to_string(10 * l) + ", 4, 5)\r\n\r\n";
    }
  }
  expected += "[resource]\r\nanimations = [";
  // The animations refer to the sub-resources above by id, so these ids must be put together in
  // the same way in both loops.
  for (int l = 0; l < 2; ++l) {
    expected += std::string(l ? ", " : "") + "{\r\n\"frames\": [";
    for (int i = 0; i < 8; ++i) {
      expected += std::string(i ? ", " : "") +
                  "{\r\n\"duration\": 1.0,\r\n\"texture\": " + "SubResource(\"frame_" +
                  std::to_string(l) + "_" + std::to_string(i) + "\")\r\n}";
    }
    // The quote and the backslash of the name are each escaped with a backslash, and the repeat
    // gets its "~2" after them. No speed is set in this atlas, and 8.0 is what comes out.
    expected += std::string("],\r\n\"loop\": true,\r\n\"name\": &\"a\\\"b\\\\") + (l ? "~2" : "") +
                "\",\r\n\"speed\": 8.0\r\n}";
  }
  expected += "]\r\n";
  // The whole text is compared, so the order of keys, the blank lines and the line ends are fixed
  // too.
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace velmora
