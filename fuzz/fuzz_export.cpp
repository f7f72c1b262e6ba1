// Runs whole exports from arbitrary bytes: the first byte picks the sheet (an
// RGBA sheet, a grey-with-alpha sheet or an RGB sheet with a key colour) and
// how many bytes the disk takes before it is full; then come the H text, a line break, the V text,
// a line break and the scenario text. Whatever the input, the export folder holds exactly dance.txt
// and dance.png afterwards: fresh and matching the scenario after "Done.", the earlier pair after
// any other end (only a full disk while dance.png is written may leave the fresh name list beside
// the earlier picture).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_check.h"
#include "core/dance_export.h"
#include "core/line_reading.h"
#include "core/scenario_lines.h"
#include "fuzz/fuzz_support.h"
#include "imaging/png_messages.h"
#include "imaging/tpng_object.h"

namespace {

using velmora::AtomicFile;
using velmora::BasePatternSheet;
using velmora::ExportOutcome;
using velmora::TPNGObject;
using velmora::fuzzing::ReadWhole;
using velmora::fuzzing::ScratchFolder;
using velmora::fuzzing::WriteWhole;

constexpr int kSide = 8;
const std::string kEarlierNames = "earlier\r\n";

// Writes an 8 x 8 sheet through the program's own encoder and loads it.
// RGBA and grey with alpha: every pixel differs and a diagonal is fully
// transparent. RGB: the top-left pixel is magenta, and so is every pixel on
// that diagonal.
void MakeSheet(BasePatternSheet& sheet, int colour_type, const std::string& path) {
  TPNGObject png;
  png.MakeBlank(colour_type, 8, kSide, kSide);
  const bool key = colour_type == 2;
  for (int y = 0; y < kSide; ++y) {
    std::uint8_t* colour = png.ColourRow(y);
    for (int x = 0; x < kSide; ++x) {
      const bool diagonal = x == y;
      if (colour_type == 4) {
        colour[x] = static_cast<std::uint8_t>(8 * x + y);
      } else {
        colour[3 * x + 0] = static_cast<std::uint8_t>(diagonal && key ? 255 : 16 * x);
        colour[3 * x + 1] = static_cast<std::uint8_t>(diagonal && key ? 0 : 16 * y + 1);
        colour[3 * x + 2] = static_cast<std::uint8_t>(diagonal && key ? 255 : 8 * (x ^ y));
      }
      if (!key) png.AlphaRow(y)[x] = static_cast<std::uint8_t>(diagonal ? 0 : 30 * x + y);
    }
  }
  png.SavePngFile(path);
  sheet.LoadSheet(path);
}

struct Sheets {
  BasePatternSheet rgba, grey_alpha, rgb;
  std::string folder, earlier_png;
  Sheets() {
    MakeSheet(rgba, 6, ScratchFolder() + "/rgba.png");
    MakeSheet(grey_alpha, 4, ScratchFolder() + "/grey-alpha.png");
    MakeSheet(rgb, 2, ScratchFolder() + "/rgb.png");
    earlier_png = ReadWhole(ScratchFolder() + "/rgb.png");
    folder = ScratchFolder() + "/export";
    std::filesystem::create_directory(folder);
  }
};

const Sheets& TheSheets() {
  static const Sheets sheets;
  return sheets;
}

// How many bytes the disk takes before it is full, or none for no limit.
std::optional<std::size_t> DiskRoom(std::uint8_t selector) {
  constexpr std::size_t kRooms[] = {0, 1, 9, 60, 200, 1000, 5000};
  const std::size_t pick = selector >> 1 & 7;
  if (pick == 0) return std::nullopt;
  return kRooms[pick - 1];
}

std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The names the export must write: token 0 of every editor line of nine tokens.
std::string ExpectedNames(const std::vector<std::string>& lines) {
  std::string names;
  for (const std::string& line : lines) {
    const std::vector<std::string> tokens = velmora::SplitTokens(line);
    if (tokens.size() == 9) names += tokens[0] + "\r\n";
  }
  return names;
}

// dance.png after "Done.": every band of a scenario line holds its eight
// cells by the sheet's path; every other band is transparent black.
void CheckDancePicture(const std::string& path, const BasePatternSheet& sheet,
                       const std::vector<std::string>& lines, int across, int down) {
  const int w = kSide / across, h = kSide / down;
  TPNGObject dance;
  dance.LoadPngFile(path);
  FUZZ_CHECK(dance.PictureWidth() == 8 * w);
  FUZZ_CHECK(dance.PictureHeight() == static_cast<std::int64_t>(lines.size()) * h);
  FUZZ_CHECK(dance.Type() == velmora::ColourType::kRgbAlpha && dance.BitDepth() == 8);
  const bool alpha_path = sheet.IsAlphaSheet();
  const velmora::Rgb key = sheet.KeyColour();
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const velmora::ScenarioLine parsed = velmora::ParseScenarioLine(lines[l]);
    for (int slot = 0; slot < 8; ++slot) {
      const std::int32_t frame = parsed.frames[slot];
      const std::int64_t cx = static_cast<std::int64_t>(frame % across) * w;
      const std::int64_t cy = static_cast<std::int64_t>(frame / across) * h;
      for (int k = 0; k < h; ++k) {
        const std::int32_t y = static_cast<std::int32_t>(l * h + k);
        const std::uint8_t* out = dance.ColourRow(y) + 3 * slot * w;
        const std::uint8_t* out_alpha = dance.AlphaRow(y) + slot * w;
        for (int j = 0; j < w; ++j) {
          if (parsed.kind != velmora::ScenarioLine::Kind::kScenarioLine) {
            FUZZ_CHECK(out[3 * j] == 0 && out[3 * j + 1] == 0 && out[3 * j + 2] == 0);
            FUZZ_CHECK(out_alpha[j] == 0);
            continue;
          }
          // Every copied cell lies wholly inside the sheet.
          FUZZ_CHECK(cx >= 0 && cy >= 0 && cx + w <= kSide && cy + h <= kSide);
          const std::int32_t sy = static_cast<std::int32_t>(cy + k);
          const std::int64_t sx = cx + j;
          // Grey with alpha gives its one grey byte to all three colour samples.
          const bool grey = sheet.Image().Type() == velmora::ColourType::kGreyAlpha;
          const std::uint8_t* in = !alpha_path ? sheet.PreviewRow(sy) + 3 * sx
                                   : grey      ? sheet.Image().ColourRow(sy) + sx
                                               : sheet.Image().ColourRow(sy) + 3 * sx;
          const std::uint8_t b = in[0], g = grey ? in[0] : in[1], r = grey ? in[0] : in[2];
          FUZZ_CHECK(out[3 * j] == b && out[3 * j + 1] == g && out[3 * j + 2] == r);
          const bool is_key = b == key.b && g == key.g && r == key.r;
          const std::uint8_t a = alpha_path ? sheet.Image().AlphaRow(sy)[sx] : (is_key ? 0 : 255);
          FUZZ_CHECK(out_alpha[j] == a);
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Sheets& sheets = TheSheets();
  const BasePatternSheet& sheet = (data[0] & 1)    ? sheets.rgb
                                  : (data[0] & 16) ? sheets.grey_alpha
                                                   : sheets.rgba;
  const std::optional<std::size_t> room = DiskRoom(data[0]);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string across_text(TakeLine(rest));
  const std::string down_text(TakeLine(rest));
  const std::vector<std::string> lines = velmora::EditorLinesOfText(rest);

  const std::string txt = sheets.folder + "/dance.txt";
  const std::string png = sheets.folder + "/dance.png";
  WriteWhole(txt, kEarlierNames.data(), kEarlierNames.size());
  WriteWhole(png, sheets.earlier_png.data(), sheets.earlier_png.size());

  std::vector<std::string> shown;
  std::optional<ExportOutcome> outcome;
  std::string failure;
  try {
    std::size_t room_left = room.value_or(0);
    velmora::ExportInputs inputs{sheets.folder, across_text, down_text, lines};
    if (room) inputs.writing.room = &room_left;
    outcome = velmora::ExportDance(inputs, sheet,
                                   [&](const std::string& text) { shown.push_back(text); });
  } catch (const velmora::Failure& f) {
    failure = f.Text();
  }

  // Never a temporary file or anything else left behind.
  FUZZ_CHECK((FolderNames(sheets.folder) == std::vector<std::string>{"dance.png", "dance.txt"}));
  const std::string names_now = ReadWhole(txt);
  const bool picture_untouched = ReadWhole(png) == sheets.earlier_png;

  // The check foretells every end of the export but the writing's own.
  if (outcome) {
    const velmora::DanceCheck check =
        velmora::CheckDance({sheets.folder, across_text, down_text, lines}, sheet);
    FUZZ_CHECK(check.outcome.kind == outcome->kind && check.outcome.line == outcome->line &&
               check.outcome.detail == outcome->detail);
  }

  if (outcome && outcome->kind == ExportOutcome::Kind::kDone) {
    FUZZ_CHECK((shown == std::vector<std::string>{velmora::kDone}));
    FUZZ_CHECK(names_now == ExpectedNames(lines));
    const auto across = velmora::ParseIntegerText(across_text);
    const auto down = velmora::ParseIntegerText(down_text);
    FUZZ_CHECK(across && down && *across >= 1 && *down >= 1);
    CheckDancePicture(png, sheet, lines, *across, *down);
    return 0;
  }
  if (outcome) {
    // One of the export's own messages; nothing was written.
    FUZZ_CHECK(shown.size() == 1 && shown[0] != velmora::kDone);
    FUZZ_CHECK(names_now == kEarlierNames && picture_untouched);
    return 0;
  }
  FUZZ_CHECK(shown.empty());
  FUZZ_CHECK(picture_untouched);
  if (failure == velmora::kWriteFailureText) {
    FUZZ_CHECK(room.has_value());
    FUZZ_CHECK(names_now == kEarlierNames || names_now == ExpectedNames(lines));
    return 0;
  }
  // The dance sheet may be too large for memory; no other failure is expected.
  FUZZ_CHECK(failure == velmora::png_messages::kOutOfMemory);
  FUZZ_CHECK(names_now == kEarlierNames);
  return 0;
}
