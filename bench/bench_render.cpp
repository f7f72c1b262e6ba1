// Drawing an 8192 x 8192 RGBA sheet into its preview bitmap, against the
// floor of copying the same colour bytes into a bitmap of the same size; and
// a whole LoadSheet of it against LoadPngFile alone, to show what the
// preview adds to opening a sheet. Target: CopyToBitmap within 2.5 x the
// copy floor (the floor neither whitens the bitmap nor reads alpha).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/base_pattern_sheet.h"
#include "imaging/tpng_object.h"

namespace velmora {
namespace {

constexpr std::int32_t kSide = 8192;

// Sprite-like content: 64-pixel cells, a third of them empty, soft edges.
const TPNGObject& Sheet() {
  static const TPNGObject* sheet = [] {
    auto* png = new TPNGObject;
    png->MakeBlank(6, 8, kSide, kSide);
    for (std::int32_t y = 0; y < kSide; ++y) {
      std::uint8_t* c = png->ColourRow(y);
      std::uint8_t* a = png->AlphaRow(y);
      for (std::int32_t x = 0; x < kSide; ++x) {
        c[3 * x] = static_cast<std::uint8_t>(x);
        c[3 * x + 1] = static_cast<std::uint8_t>(y);
        c[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
        const bool empty = (x / 64 + y / 64) % 3 == 0;
        const bool edge = x % 64 == 0 || y % 64 == 0;
        a[x] = empty ? 0 : (edge ? 128 : 255);
      }
    }
    return png;
  }();
  return *sheet;
}

bool g_sheet_file_made = false;

const std::string& SheetFile() {
  static const std::string path = [] {
    g_sheet_file_made = true;
    std::string p = "/tmp/velmora_bench_render_" + std::to_string(::getpid()) + ".png";
    TPNGObject copy;
    copy.MakeBlank(6, 8, kSide, kSide);
    const TPNGObject& sheet = Sheet();
    std::memcpy(copy.Data().colour.data(), sheet.Data().colour.data(), sheet.Data().colour.size());
    std::memcpy(copy.Data().alpha.data(), sheet.Data().alpha.data(), sheet.Data().alpha.size());
    copy.SetCompressionLevel(1);
    copy.SavePngFile(p);
    return p;
  }();
  return path;
}

void BM_CopyFloor(benchmark::State& state) {
  const TPNGObject& sheet = Sheet();
  for (auto _ : state) {
    Bitmap bitmap;
    bitmap.SetSize(kSide, kSide);
    for (std::int32_t y = 0; y < kSide; ++y) {
      std::memcpy(bitmap.Row(y), sheet.ColourRow(y), static_cast<std::size_t>(kSide) * 3);
    }
    benchmark::DoNotOptimize(bitmap.Row(kSide - 1));
  }
}

void BM_CopyToBitmap(benchmark::State& state) {
  const TPNGObject& sheet = Sheet();
  for (auto _ : state) {
    Bitmap bitmap;
    sheet.CopyToBitmap(bitmap);
    benchmark::DoNotOptimize(bitmap.Row(kSide - 1));
  }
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
  for (auto _ : state) {
    BasePatternSheet sheet;
    sheet.LoadSheet(path);
    benchmark::DoNotOptimize(sheet.PreviewRow(0));
  }
}

BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyToBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPngFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (velmora::g_sheet_file_made) std::remove(velmora::SheetFile().c_str());
  return 0;
}
