// The dance export of a 2048 x 2048 RGBA sheet cut 16 x 16 with a 64-line
// scenario, against its floor: zlib level 9 (window 15, memory level 8,
// default strategy) of the same Sub-filtered rows alone. A third benchmark
// measures the export's peak memory in a child process against the dance
// sheet's rows plus the loaded sheet (decoded image and preview copy).
//   bench_export --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "imaging/tpng_object.h"
#include "tests/support/process_memory.h"

namespace velmora {
namespace {

using testing::StatusKiB;

constexpr int kSheetSide = 2048;
constexpr int kCells = 16;
constexpr int kLines = 64;

std::uint32_t Hash(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  return v ^ (v >> 16);
}

// Sprite-like cells: a shaded blob with a little noise on a clear background.
void DrawSheet(TPNGObject& image) {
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
      const std::uint32_t noise = Hash(static_cast<std::uint32_t>(y * kSheetSide + x)) & 7;
      colour[3 * x] = static_cast<std::uint8_t>(60 + index % 128 + noise);
      colour[3 * x + 1] = static_cast<std::uint8_t>(200 * (1 - r2) + noise);
      colour[3 * x + 2] = static_cast<std::uint8_t>(40 + (x % cell) + noise);
      alpha[x] = r2 > 0.9 ? 128 : 255;
    }
  }
}

struct Fixture {
  std::string dir;
  std::string sheet_path;
  ExportInputs inputs;
  BasePatternSheet sheet;
  std::vector<std::uint8_t> filtered;  // the dance sheet's rows, Sub-filtered

  Fixture() {
    char pattern[] = "/tmp/velmora-bench-export-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    dir = pattern;
    sheet_path = dir + "/sheet.png";
    {
      TPNGObject image;
      image.MakeBlank(6, 8, kSheetSide, kSheetSide);
      DrawSheet(image);
      image.SavePngFile(sheet_path);
    }
    sheet.LoadSheet(sheet_path);
    inputs.folder = dir;
    inputs.count_h_text = inputs.count_v_text = std::to_string(kCells);
    for (int l = 0; l < kLines; ++l) {
      std::string line = "move" + std::to_string(l);
      for (int i = 0; i < 8; ++i) line += " " + std::to_string((l * 37 + i * 11) % 256);
      inputs.editor_lines.push_back(line);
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

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_ExportDance(benchmark::State& state) {
  const Fixture& f = TheFixture();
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
  Fixture& f = TheFixture();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    if (!DeflateRows(f, out)) state.SkipWithError("deflate failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.filtered.size()));
}

// The floor and the export in turns, so that a busy machine slows both
// alike; export_over_floor is the ratio of their wall-clock times.
void BM_ExportOverFloor(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::vector<std::uint8_t> out;
  std::chrono::duration<double> floor{0}, total{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!DeflateRows(f, out)) state.SkipWithError("deflate failed");
    const auto middle = std::chrono::steady_clock::now();
    f.Export();
    total += std::chrono::steady_clock::now() - middle;
    floor += middle - start;
  }
  state.counters["export_over_floor"] = total / floor;
}

// In a child: resident memory before loading the sheet, and the high-water
// mark of the export alone (reset after the load), both in KiB.
void BM_ExportPeakMemory(benchmark::State& state) {
  const Fixture& f = TheFixture();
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
    const double w = 8.0 * (kSheetSide / kCells), h = kLines * (kSheetSide / kCells);
    const double dance_rows = (w * 3 + w) * h;  // colour rows (3 bytes) and alpha rows
    const double sheet_bytes = kSheetSide * kSheetSide * (3.0 + 1.0 + 3.0);  // + preview
    const double peak = (result[2] - result[0]) * 1024.0;
    state.counters["sheet_MiB"] = (result[1] - result[0]) / 1024.0;
    state.counters["peak_MiB"] = peak / mib;
    state.counters["budget_MiB"] = 1.1 * (dance_rows + sheet_bytes) / mib;
    state.counters["peak_ratio"] = peak / (dance_rows + sheet_bytes);
  }
}

BENCHMARK(BM_ExportPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeflateFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportDance)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportOverFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
