// Decoding speed and memory of TPNGObject::LoadPngFile against libpng and
// libspng, on two generated sprite sheets:
//   sheet8   2048 x 2048 RGBA, 8 bits, plain
//   sheet16  1024 x 1024 RGBA, 16 bits, Adam7
// Decode_*_Ratio runs ours and libpng alternately on the same file and
// reports ours / libpng as the counter `ratio` (targets: <= 1.0 for sheet8,
// <= 1.2 for sheet16). PeakMemory_* reports the peak resident growth of one
// load in a fresh child process as `peak_ratio` = peak / (rows + file size).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/libpng_peer.h"
#include "bench/sprite_pixels.h"
#include "imaging/tpng_object.h"
#include "tests/support/process_memory.h"
#ifdef VELMORA_HAVE_SPNG
#include <spng.h>
#endif

namespace {

struct Sheet {
  std::string path;
  int width = 0;
  int height = 0;
  int depth = 8;
  bool interlaced = false;
  std::size_t file_size = 0;
};

Sheet WriteSheet(const std::string& path, int width, int height, int depth, bool interlaced) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               PNG_COLOR_TYPE_RGBA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int bytes = depth / 8;
  std::vector<png_byte> image(static_cast<std::size_t>(width) * height * 4 * bytes);
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    png_bytep row = image.data() + static_cast<std::size_t>(y) * width * 4 * bytes;
    rows[static_cast<std::size_t>(y)] = row;
    for (int x = 0; x < width; ++x) {
      double s[4];
      velmora::bench::SpritePixel(x, y, 64, s);
      for (int c = 0; c < 4; ++c) {
        const unsigned max = depth == 16 ? 65535u : 255u;
        const unsigned value = static_cast<unsigned>(std::lround(s[c] * max));
        png_bytep out = row + (static_cast<std::size_t>(x) * 4 + c) * bytes;
        if (depth == 16) {
          out[0] = static_cast<png_byte>(value >> 8);
          out[1] = static_cast<png_byte>(value);
        } else {
          out[0] = static_cast<png_byte>(value);
        }
      }
    }
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return Sheet{path, width, height, depth, interlaced, std::filesystem::file_size(path)};
}

struct Sheets {
  std::filesystem::path dir;
  Sheet sheet8;
  Sheet sheet16;
  Sheets() {
    char pattern[] = "/tmp/velmora_bench_decode_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    dir = pattern;
    sheet8 = WriteSheet((dir / "sheet8.png").string(), 2048, 2048, 8, false);
    sheet16 = WriteSheet((dir / "sheet16.png").string(), 1024, 1024, 16, true);
  }
  ~Sheets() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Sheets& TheSheets() {
  static Sheets sheets;
  return sheets;
}

void DecodeOurs(const Sheet& sheet) {
  velmora::TPNGObject png;
  png.LoadPngFile(sheet.path);
  benchmark::DoNotOptimize(png.ColourRow(0));
}

void DecodeLibpng(const Sheet& sheet) { velmora::bench::DecodeWithLibpng(sheet.path); }

#ifdef VELMORA_HAVE_SPNG
void DecodeSpng(const Sheet& sheet) {
  FILE* file = std::fopen(sheet.path.c_str(), "rb");
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_file(ctx, file);
  std::size_t size = 0;
  spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size);
  std::vector<unsigned char> image(size);
  if (spng_decode_image(ctx, image.data(), size, SPNG_FMT_PNG, 0) != 0) {
    throw std::runtime_error("spng failed");
  }
  spng_ctx_free(ctx);
  std::fclose(file);
  benchmark::DoNotOptimize(image.data());
}
#endif

const Sheet& Pick(int which) { return which == 8 ? TheSheets().sheet8 : TheSheets().sheet16; }

void BM_Ours(benchmark::State& state) {
  const Sheet& sheet = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) DecodeOurs(sheet);
}
void BM_Libpng(benchmark::State& state) {
  const Sheet& sheet = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) DecodeLibpng(sheet);
}
#ifdef VELMORA_HAVE_SPNG
void BM_Spng(benchmark::State& state) {
  const Sheet& sheet = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) DecodeSpng(sheet);
}
#endif

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Ours and libpng alternately, so that both see the same machine load.
// `ratio` compares wall time, `cpu_ratio` the thread's CPU time (user and
// system, page faults included), which other processes disturb less.
void BM_RatioToLibpng(benchmark::State& state) {
  const Sheet& sheet = Pick(static_cast<int>(state.range(0)));
  using Clock = std::chrono::steady_clock;
  double ours = 0, peer = 0, ours_cpu = 0, peer_cpu = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuSeconds();
    DecodeOurs(sheet);
    const auto t1 = Clock::now();
    const double c1 = ThreadCpuSeconds();
    DecodeLibpng(sheet);
    const auto t2 = Clock::now();
    const double c2 = ThreadCpuSeconds();
    ours += std::chrono::duration<double>(t1 - t0).count();
    peer += std::chrono::duration<double>(t2 - t1).count();
    ours_cpu += c1 - c0;
    peer_cpu += c2 - c1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours * 1e3 / n;
  state.counters["libpng_ms"] = peer * 1e3 / n;
  state.counters["ratio"] = ours / peer;
  state.counters["cpu_ratio"] = ours_cpu / peer_cpu;
}

// The resident growth of one LoadPngFile, measured in a child process whose
// peak has been reset, with freed heap handed back first.
double PeakGrowthBytes(const Sheet& sheet) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    velmora::testing::StartPeakAfresh();
    const long before = velmora::testing::StatusKiB("VmRSS");
    velmora::TPNGObject png;
    png.LoadPngFile(sheet.path);
    const long peak = velmora::testing::StatusKiB("VmHWM");
    const double growth = static_cast<double>(peak - before) * 1024.0;
    if (write(fds[1], &growth, sizeof growth) != sizeof growth) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double growth = -1;
  if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return growth;
}

void BM_PeakMemory(benchmark::State& state) {
  const Sheet& sheet = Pick(static_cast<int>(state.range(0)));
  const double stride = std::ceil(sheet.width * 3 / 4.0) * 4;
  const double rows = stride * sheet.height + static_cast<double>(sheet.width) * sheet.height;
  double growth = 0;
  for (auto _ : state) growth = PeakGrowthBytes(sheet);
  state.counters["peak_MiB"] = growth / (1 << 20);
  state.counters["budget_MiB"] = (rows + sheet.file_size) / (1 << 20);
  state.counters["peak_ratio"] = growth / (rows + sheet.file_size);
}

BENCHMARK(BM_Ours)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpng)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
#ifdef VELMORA_HAVE_SPNG
BENCHMARK(BM_Spng)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_RatioToLibpng)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
