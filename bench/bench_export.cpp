// The dance export of a 2048 x 2048 RGBA sheet cut 16 x 16 with a 64-line
// scenario, on two sheets (below), against its floor: zlib level 9 (window
// 15, memory level 8, default strategy) of the same Sub-filtered rows alone,
// which are the very bytes the export writes. Two more measure peak memory
// in child processes, on the alpha sheet and on an RGB8 sheet of the same
// blobs on a key colour: the export alone after a load, and the whole
// velmora-export program, both against the essential (the dance sheet's rows
// plus the sheet as RGBA). The ratios (*_cpu: by process CPU time):
//   export_over_floor    ExportDance / zlib's floor of its rows (target <= 0.8:
//                        1.25 x faster than stock zlib could be)
//   deflater_over_zlib   the product's deflater / zlib on the same rows
//   peak_over_essential  velmora-export's peak resident size / the essential
//                        (target <= 1.1 on both sheets)
//   export_peak_ratio    the export's own high-water mark after the load /
//                        the essential
//   bench_export --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/in_turns.h"
#include "bench/program_peak.h"
#include "bench/sprite_pixels.h"
#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "imaging/deflate/deflater.h"
#include "imaging/tpng_object.h"
#include "tests/support/bit_mix.h"
#include "tests/support/process_memory.h"

namespace velmora {
namespace {

using testing::StatusKiB;

constexpr int kSheetSide = 2048;
constexpr int kCells = 16;
constexpr int kLines = 64;

// The dance sheet's colour and alpha rows, and the sheet's.
constexpr double kDanceRowBytes = 8.0 * (kSheetSide / kCells) * kLines * (kSheetSide / kCells) * 4;
constexpr double kSheetRowBytes = double{kSheetSide} * kSheetSide * 4;

// The sheets exported, both 16 x 16 cells of 128 pixels on a clear background:
//   0 blobs    a shaded blob in each cell, with a little noise in every pixel
//   1 sprites  shaded, outlined, anti-aliased ellipses, as animators draw
//   2 keyed    the blobs as RGB8 on a magenta key colour (peak memory only)
enum Workload { kBlobs = 0, kSprites = 1, kKeyed = 2 };

void DrawBlobs(TPNGObject& image) {
  const int cell = kSheetSide / kCells;
  for (int y = 0; y < kSheetSide; ++y) {
    std::uint8_t* colour = image.ColourRow(y);
    std::uint8_t* alpha = image.AlphaRow(y);
    for (int x = 0; x < kSheetSide; ++x) {
      const int index = (y / cell) * kCells + x / cell;
      const double u = (x % cell - cell / 2.0) / (cell * (0.25 + (index % 5) * 0.04));
      const double v = (y % cell - cell / 2.0) / (cell * (0.3 + (index % 7) * 0.02));
      const double r2 = u * u + v * v;
      if (r2 > 1.0) continue;
      const std::uint32_t noise =
          testing::BitMix(static_cast<std::uint32_t>(y * kSheetSide + x)) & 7;
      colour[3 * x] = static_cast<std::uint8_t>(60 + index % 128 + noise);
      colour[3 * x + 1] = static_cast<std::uint8_t>(200 * (1 - r2) + noise);
      colour[3 * x + 2] = static_cast<std::uint8_t>(40 + (x % cell) + noise);
      alpha[x] = r2 > 0.9 ? 128 : 255;
    }
  }
}

void DrawSprites(TPNGObject& image) {
  for (int y = 0; y < kSheetSide; ++y) {
    std::uint8_t* colour = image.ColourRow(y);
    std::uint8_t* alpha = image.AlphaRow(y);
    for (int x = 0; x < kSheetSide; ++x) {
      double rgba[4];
      bench::SpritePixel(x, y, kSheetSide / kCells, rgba);
      auto sample = [](double v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
      colour[3 * x] = sample(rgba[2]);
      colour[3 * x + 1] = sample(rgba[1]);
      colour[3 * x + 2] = sample(rgba[0]);
      alpha[x] = sample(rgba[3]);
    }
  }
}

// An RGB8 copy of an RGBA picture, magenta where it is clear.
void KeyedCopy(const TPNGObject& from, TPNGObject& image) {
  for (int y = 0; y < kSheetSide; ++y) {
    const std::uint8_t* colour = from.ColourRow(y);
    const std::uint8_t* alpha = from.AlphaRow(y);
    std::uint8_t* out = image.ColourRow(y);
    for (int x = 0; x < kSheetSide; ++x) {
      const bool clear = alpha[x] == 0;
      out[3 * x] = clear ? 255 : colour[3 * x];
      out[3 * x + 1] = clear ? 0 : colour[3 * x + 1];
      out[3 * x + 2] = clear ? 255 : colour[3 * x + 2];
    }
  }
}

struct Fixture {
  std::string dir;
  std::string sheet_path;
  std::string scenario_path;
  ExportInputs inputs;
  BasePatternSheet sheet;
  std::vector<std::uint8_t> filtered;  // the dance sheet's rows, Sub-filtered

  explicit Fixture(Workload workload) {
    char pattern[] = "/tmp/velmora-bench-export-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    dir = pattern;
    sheet_path = dir + "/sheet.png";
    scenario_path = dir + "/scenario.txt";
    {
      TPNGObject image;
      image.MakeBlank(6, 8, kSheetSide, kSheetSide);
      if (workload == kSprites) {
        DrawSprites(image);
      } else {
        DrawBlobs(image);
      }
      if (workload == kKeyed) {
        TPNGObject keyed;
        keyed.MakeBlank(2, 8, kSheetSide, kSheetSide);
        KeyedCopy(image, keyed);
        keyed.SavePngFile(sheet_path);
      } else {
        image.SavePngFile(sheet_path);
      }
    }
    sheet.LoadSheet(sheet_path);
    inputs.folder = dir;
    inputs.count_h_text = inputs.count_v_text = std::to_string(kCells);
    std::ofstream scenario(scenario_path, std::ios::binary);
    for (int l = 0; l < kLines; ++l) {
      std::string line = "move" + std::to_string(l);
      for (int i = 0; i < 8; ++i) line += " " + std::to_string((l * 37 + i * 11) % 256);
      inputs.editor_lines.push_back(line);
      scenario << line << "\r\n";
    }
    Export();
    FilterDanceRows();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }

  void Export() const {
    const ExportOutcome outcome = ExportDance(inputs, sheet, [](const std::string&) {});
    if (outcome.kind != ExportOutcome::Kind::kDone) throw std::runtime_error("export failed");
  }

  // The rows of the written dance.png, filtered as the encoder must filter them.
  void FilterDanceRows() {
    TPNGObject dance;
    dance.LoadPngFile(dir + "/dance.png");
    const int width = dance.PictureWidth();
    for (int y = 0; y < dance.PictureHeight(); ++y) {
      const std::uint8_t* c = dance.ColourRow(y);
      const std::uint8_t* a = dance.AlphaRow(y);
      filtered.push_back(1);
      for (int x = 0; x < width; ++x) {
        const std::uint8_t px[4] = {c[3 * x + 2], c[3 * x + 1], c[3 * x], a[x]};
        for (int k = 0; k < 4; ++k) {
          const std::uint8_t left =
              x > 0 ? (k == 3 ? a[x - 1] : c[3 * (x - 1) + 2 - k]) : std::uint8_t{0};
          filtered.push_back(static_cast<std::uint8_t>(px[k] - left));
        }
      }
    }
  }
};

Fixture& TheFixture(Workload workload = kBlobs) {
  static Fixture blobs(kBlobs);
  if (workload == kBlobs) return blobs;
  if (workload == kKeyed) {
    static Fixture keyed(kKeyed);
    return keyed;
  }
  static Fixture sprites(kSprites);
  return sprites;
}

Workload WorkloadOf(const benchmark::State& state) { return static_cast<Workload>(state.range(0)); }

void BM_ExportDance(benchmark::State& state) {
  const Fixture& f = TheFixture(WorkloadOf(state));
  for (auto _ : state) f.Export();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.filtered.size()));
}

// The floor: the filtered rows deflated into memory, nothing else.
bool DeflateRows(Fixture& f, std::vector<std::uint8_t>& out) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  out.resize(deflateBound(&z, f.filtered.size()));
  z.next_in = f.filtered.data();
  z.avail_in = static_cast<uInt>(f.filtered.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
  benchmark::DoNotOptimize(z.total_out);
  deflateEnd(&z);
  return done;
}

void BM_DeflateFloor(benchmark::State& state) {
  Fixture& f = TheFixture(WorkloadOf(state));
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    if (!DeflateRows(f, out)) state.SkipWithError("deflate failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.filtered.size()));
}

// The same rows through the product's deflater, whose bytes are zlib's.
std::size_t DeflateRowsOurs(const Fixture& f) {
  std::size_t size = 0;
  Deflater deflater(9, [&size](const std::uint8_t*, std::size_t n) { size += n; });
  deflater.Write(f.filtered.data(), f.filtered.size());
  deflater.Finish();
  benchmark::DoNotOptimize(size);
  return size;
}

// `ours` and zlib's floor of the same rows in turns.
template <typename Ours>
void OverFloor(benchmark::State& state, const char* name, Ours ours) {
  Fixture& f = TheFixture(WorkloadOf(state));
  std::vector<std::uint8_t> out;
  bench::InTurns(
      state, name, [&] { ours(f); },
      [&] {
        if (!DeflateRows(f, out)) state.SkipWithError("deflate failed");
      });
}

void BM_ExportOverFloor(benchmark::State& state) {
  OverFloor(state, "export_over_floor", [](const Fixture& f) { f.Export(); });
}

void BM_DeflaterOverZlib(benchmark::State& state) {
  OverFloor(state, "deflater_over_zlib", [](const Fixture& f) { DeflateRowsOurs(f); });
}

// In a child: resident memory before loading the sheet, and the high-water
// mark of the export alone (reset after the load), both in KiB.
void BM_ExportPeakMemory(benchmark::State& state) {
  const Fixture& f = TheFixture(WorkloadOf(state));
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      long result[3] = {StatusKiB("VmRSS"), 0, 0};
      BasePatternSheet sheet;
      sheet.LoadSheet(f.sheet_path);
      result[1] = StatusKiB("VmRSS");
      // Resets the high-water mark to the current size (Linux 4.0 and later).
      std::ofstream("/proc/self/clear_refs") << "5";
      ExportDance(f.inputs, sheet, [](const std::string&) {});
      result[2] = StatusKiB("VmHWM");
      if (write(fds[1], result, sizeof result) != sizeof result) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    long result[3] = {};
    const bool read_all = read(fds[0], result, sizeof result) == sizeof result;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!read_all || status != 0) return state.SkipWithError("child failed");

    const double mib = 1024.0 * 1024.0;
    const double essential = kDanceRowBytes + kSheetRowBytes;
    const double peak = (result[2] - result[0]) * 1024.0;
    state.counters["sheet_MiB"] = (result[1] - result[0]) / 1024.0;
    state.counters["peak_MiB"] = peak / mib;
    state.counters["budget_MiB"] = 1.1 * essential / mib;
    state.counters["export_peak_ratio"] = peak / essential;
  }
}

#ifdef VELMORA_EXPORT_PROGRAM
// velmora-export on the same sheet and scenario, as a user runs it: the
// peak resident size of the whole process, start-up included.
void BM_VelmoraExportPeakMemory(benchmark::State& state) {
  const Fixture& f = TheFixture(WorkloadOf(state));
  const std::string out = f.dir + "/out";
  std::filesystem::create_directory(out);
  const std::string counts = std::to_string(kCells);
  for (auto _ : state) {
    const std::int64_t peak_kib = bench::ProgramPeakKiB(
        {VELMORA_EXPORT_PROGRAM, "--h", counts, "--v", counts, f.sheet_path, f.scenario_path, out});
    if (peak_kib < 0) return state.SkipWithError("velmora-export failed");
    const double peak = static_cast<double>(peak_kib) * 1024.0;
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["budget_MiB"] = 1.1 * (kDanceRowBytes + kSheetRowBytes) / (1 << 20);
    state.counters["peak_over_essential"] = peak / (kDanceRowBytes + kSheetRowBytes);
  }
}

BENCHMARK(BM_VelmoraExportPeakMemory)
    ->Arg(kBlobs)
    ->Arg(kKeyed)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_ExportPeakMemory)
    ->Arg(kBlobs)
    ->Arg(kKeyed)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DeflateFloor)
    ->Arg(kBlobs)
    ->Arg(kSprites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ExportDance)->Arg(kBlobs)->Arg(kSprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportOverFloor)
    ->Arg(kBlobs)
    ->Arg(kSprites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DeflaterOverZlib)
    ->Arg(kBlobs)
    ->Arg(kSprites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  // Before any fixture is made, so that the programs it starts begin small.
  velmora::bench::StartProgramLauncher();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
