// Real-world sheets: finding the grid of an 8192 x 8192 sprite sheet (target
// <= 100 ms median), and the export of a sheet with a margin and gaps
// against the same export of the same cells packed without them (target:
// within 2 %, the ratio <= 1.02).
//   bench_grid --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Counters:
//   detect ms            DetectGrid on the 8192 x 8192 RGBA sheet, per run
//   spaced_over_packed   ExportDance with --offset 2,2 --gap 3,3 / without
//                        (wall and _cpu), in turns in one run
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/in_turns.h"
#include "bench/sprite_pixels.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "core/grid_detection.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

std::string BenchFolder() {
  const auto folder = std::filesystem::temp_directory_path() / "velmora_bench_grid";
  std::filesystem::create_directories(folder);
  return folder.string();
}

// A sheet of `across` x `down` sprite cells of `cell` pixels, the first at
// `margin`, `gap` pixels apart; every cell's sprite is the same whatever the
// spacing, so that two layouts export the very same frames.
std::string WriteSheet(const std::string& name, int across, int down, int cell, int margin, int gap,
                       int extra) {
  const int width = margin + across * cell + (across - 1) * gap + extra;
  const int height = margin + down * cell + (down - 1) * gap + extra;
  TPNGObject image;
  image.MakeBlank(6, 8, width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* colour = image.ColourRow(y);
    std::uint8_t* alpha = image.AlphaRow(y);
    const int cy = (y - margin) / (cell + gap), ly = (y - margin) % (cell + gap);
    if (y < margin || cy >= down || ly >= cell) continue;
    for (int x = 0; x < width; ++x) {
      const int cx = (x - margin) / (cell + gap), lx = (x - margin) % (cell + gap);
      if (x < margin || cx >= across || lx >= cell) continue;
      double rgba[4];
      bench::SpritePixel(cx * cell + lx, cy * cell + ly, cell, rgba);
      colour[3 * x] = static_cast<std::uint8_t>(std::lround(rgba[2] * 255));
      colour[3 * x + 1] = static_cast<std::uint8_t>(std::lround(rgba[1] * 255));
      colour[3 * x + 2] = static_cast<std::uint8_t>(std::lround(rgba[0] * 255));
      alpha[x] = static_cast<std::uint8_t>(std::lround(rgba[3] * 255));
    }
  }
  image.SetCompressionLevel(1);
  const std::string path = BenchFolder() + "/" + name;
  image.SavePngFile(path);
  return path;
}

void BM_DetectGrid8192(benchmark::State& state) {
  // 64 x 64 sprites of 124 pixels, a margin of 2 and gaps of 4.
  static const std::string path = WriteSheet("detect.png", 64, 64, 124, 2, 4, 2);
  BasePatternSheet sheet;
  sheet.LoadSheet(path, PreviewUse::kExportOnly);
  if (sheet.Width() != 8192) throw std::logic_error("the sheet is not 8192 wide");
  std::int32_t across = 0;
  for (auto _ : state) {
    const std::optional<DetectedGrid> grid = DetectGrid(sheet);
    across = grid ? grid->counts.across : 0;
    benchmark::DoNotOptimize(across);
  }
  if (across != 64) state.SkipWithError("the grid was not found");
}
BENCHMARK(BM_DetectGrid8192)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportSpacedOverPacked(benchmark::State& state) {
  // 16 x 16 cells of 125: packed 2000 x 2000, spaced 2 + 16 x 125 + 15 x 3 + 1.
  static const std::string packed_path = WriteSheet("packed.png", 16, 16, 125, 0, 0, 0);
  static const std::string spaced_path = WriteSheet("spaced.png", 16, 16, 125, 2, 3, 1);
  BasePatternSheet packed, spaced;
  packed.LoadSheet(packed_path, PreviewUse::kExportOnly);
  spaced.LoadSheet(spaced_path, PreviewUse::kExportOnly);
  ExportInputs inputs{BenchFolder(), "16", "16", {}};
  for (int l = 0; l < 64; ++l) {
    std::string line = "line" + std::to_string(l);
    for (int i = 0; i < 8; ++i) line += " " + std::to_string((l * 37 + i * 11) % 256);
    inputs.editor_lines.push_back(line);
  }
  ExportInputs spaced_inputs = inputs;
  spaced_inputs.spacing = {2, 2, 3, 3};
  auto run = [](const ExportInputs& in, const BasePatternSheet& sheet) {
    if (ExportDance(in, sheet, [](const std::string&) {}).kind != ExportOutcome::Kind::kDone) {
      throw std::logic_error("the export did not end with Done.");
    }
  };
  bench::InTurns(
      state, "spaced_over_packed", [&] { run(spaced_inputs, spaced); },
      [&] { run(inputs, packed); });
}
BENCHMARK(BM_ExportSpacedOverPacked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
