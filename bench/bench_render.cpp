// Drawing an 8192 x 8192 RGBA sheet into its preview bitmap, against the
// floor of copying the same colour bytes into a bitmap of the same size; and
// a whole LoadSheet (decode and preview copy) against LoadPngFile alone and
// against libpng's decode alone. The two ratios, each measured in turns with
// its peer, by wall clock and (as *_cpu) by process CPU time:
//   copy_ratio        CopyToBitmap / the copy floor, 8192 x 8192 RGBA (target <= 1.5)
//   load_sheet_ratio  LoadSheet / libpng's decode, 2048 x 2048 RGBA8 (target <= 0.8)
//   bench_render --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/in_turns.h"
#include "bench/libpng_peer.h"
#include "core/base_pattern_sheet.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

constexpr std::int32_t kSide = 8192;
constexpr std::int32_t kSmallSide = 2048;

// Sprite-like content: 64-pixel cells, a third of them empty, soft edges.
TPNGObject* DrawSheet(std::int32_t side) {
  auto* png = new TPNGObject;
  png->MakeBlank(6, 8, side, side);
  for (std::int32_t y = 0; y < side; ++y) {
    std::uint8_t* c = png->ColourRow(y);
    std::uint8_t* a = png->AlphaRow(y);
    for (std::int32_t x = 0; x < side; ++x) {
      c[3 * x] = static_cast<std::uint8_t>(x);
      c[3 * x + 1] = static_cast<std::uint8_t>(y);
      c[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
      const bool empty = (x / 64 + y / 64) % 3 == 0;
      const bool edge = x % 64 == 0 || y % 64 == 0;
      a[x] = empty ? 0 : (edge ? 128 : 255);
    }
  }
  return png;
}

const TPNGObject& Sheet() {
  static const TPNGObject* sheet = DrawSheet(kSide);
  return *sheet;
}

// The files the loads read, removed when the program ends.
std::vector<std::string> g_files_made;

// The sheet of that side written at that deflate level, once.
std::string WriteSheetFile(std::int32_t side, int level) {
  std::string path = "/tmp/velmora_bench_render_" + std::to_string(::getpid()) + "_" +
                     std::to_string(side) + ".png";
  g_files_made.push_back(path);
  TPNGObject* png = side == kSide ? nullptr : DrawSheet(side);
  const TPNGObject& sheet = png ? *png : Sheet();
  TPNGObject copy;
  copy.MakeBlank(6, 8, side, side);
  std::memcpy(copy.Data().colour.data(), sheet.Data().colour.data(), sheet.Data().colour.size());
  std::memcpy(copy.Data().alpha.data(), sheet.Data().alpha.data(), sheet.Data().alpha.size());
  copy.SetCompressionLevel(level);
  copy.SavePngFile(path);
  delete png;
  return path;
}

const std::string& SheetFile() {
  static const std::string path = WriteSheetFile(kSide, 1);
  return path;
}

// 2048 x 2048 at zlib's default level, as most sheets are written.
const std::string& SmallSheetFile() {
  static const std::string path = WriteSheetFile(kSmallSide, 6);
  return path;
}

void CopyFloor(const TPNGObject& sheet) {
  Bitmap bitmap;
  bitmap.SetSize(kSide, kSide);
  for (std::int32_t y = 0; y < kSide; ++y) {
    std::memcpy(bitmap.Row(y), sheet.ColourRow(y), static_cast<std::size_t>(kSide) * 3);
  }
  benchmark::DoNotOptimize(bitmap.Row(kSide - 1));
}

void CopyToBitmap(const TPNGObject& sheet) {
  Bitmap bitmap;
  sheet.CopyToBitmap(bitmap);
  benchmark::DoNotOptimize(bitmap.Row(kSide - 1));
}

void LoadSheet(const std::string& path) {
  BasePatternSheet sheet;
  sheet.LoadSheet(path);
  benchmark::DoNotOptimize(sheet.PreviewRow(0));
}

void BM_CopyFloor(benchmark::State& state) {
  for (auto _ : state) CopyFloor(Sheet());
}

void BM_CopyToBitmap(benchmark::State& state) {
  for (auto _ : state) CopyToBitmap(Sheet());
}

void BM_LoadPngFile(benchmark::State& state) {
  const std::string& path = SheetFile();
  for (auto _ : state) {
    TPNGObject png;
    png.LoadPngFile(path);
    benchmark::DoNotOptimize(png.ColourRow(0));
  }
}

void BM_LoadSheet(benchmark::State& state) {
  const std::string& path = SheetFile();
  for (auto _ : state) LoadSheet(path);
}

void BM_CopyRatio(benchmark::State& state) {
  const TPNGObject& sheet = Sheet();
  bench::InTurns(
      state, "copy_ratio", [&] { CopyToBitmap(sheet); }, [&] { CopyFloor(sheet); });
}

void BM_LoadSheetRatio(benchmark::State& state) {
  const std::string& path = SmallSheetFile();
  bench::InTurns(
      state, "load_sheet_ratio", [&] { LoadSheet(path); }, [&] { bench::DecodeWithLibpng(path); });
}

BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPngFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSheet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyRatio)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSheetRatio)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& path : velmora::g_files_made) std::remove(path.c_str());
  return 0;
}
