// Decoding speed and memory of TPNGObject::LoadPngFile against libpng (and
// libspng, where it is installed), on generated sprite sheets, each written
// at zlib levels 6 and 9:
//   rgba8_2048       2048 x 2048 RGBA, 8 bits
//   palette8_2048    2048 x 2048 palette, 8 bits, a tRNS chunk over its first entries
//   rgb8_4096        4096 x 4096 RGB, 8 bits, sprites on a key colour
//   rgba16_adam7_1024  1024 x 1024 RGBA, 16 bits, Adam7
//   rgba8_8192       8192 x 8192 RGBA, 8 bits
// Ratio/<sheet>/<level>/<memory> decodes with ours and libpng in turns, each
// to its own row layout, and reports the median times of the rounds and
// `ratio` = median ours / median libpng (target <= 0.5 on every sheet), with
// `cpu_ratio` the same for the thread's CPU time, which other processes
// disturb less. Memory "warm": the rows land in heap memory the process has
// already touched; "cold": every decode gets fresh pages from the system, so
// its page faults count. PeakMemory/<sheet> reports the peak resident growth
// of one load in a child process as `peak_ratio` = peak / (rows + file size)
// (target <= 1.1), the child having loaded a 16 x 16 sheet first so that the
// decoder's code and libraries, paged in once per process, do not count;
// `first_load_peak_ratio` is the same for the first load in a fresh child.
//   bench_decode [--benchmark_filter=Ratio]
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
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/libpng_peer.h"
#include "bench/sprite_pixels.h"
#include "imaging/picture.h"
#include "imaging/tpng_object.h"
#include "tests/support/process_memory.h"
#ifdef VELMORA_HAVE_SPNG
#include <spng.h>
#endif

namespace velmora {
namespace {

enum class Kind { kRgba8, kPalette8, kRgb8, kRgba16 };

struct Workload {
  const char* name;
  Kind kind;
  int side;
  bool interlaced;
  int rounds;  // rounds of ours and libpng whose medians are compared
};

constexpr Workload kWorkloads[] = {
    {"rgba8_2048", Kind::kRgba8, 2048, false, 9},
    {"palette8_2048", Kind::kPalette8, 2048, false, 9},
    {"rgb8_4096", Kind::kRgb8, 4096, false, 7},
    {"rgba16_adam7_1024", Kind::kRgba16, 1024, true, 9},
    {"rgba8_8192", Kind::kRgba8, 8192, false, 5},
};
constexpr int kWorkloadCount = static_cast<int>(std::size(kWorkloads));
constexpr int kCell = 64;

// The unfiltered PNG rows of a workload, generated once.
struct Pixels {
  int png_colour_type = PNG_COLOR_TYPE_RGBA;
  int depth = 8;
  std::size_t row_bytes = 0;
  std::vector<png_byte> bytes;
};

Pixels Generate(const Workload& w) {
  Pixels p;
  const int channels = w.kind == Kind::kPalette8 ? 1 : (w.kind == Kind::kRgb8 ? 3 : 4);
  p.depth = w.kind == Kind::kRgba16 ? 16 : 8;
  p.png_colour_type = w.kind == Kind::kPalette8 ? PNG_COLOR_TYPE_PALETTE
                      : w.kind == Kind::kRgb8   ? PNG_COLOR_TYPE_RGB
                                                : PNG_COLOR_TYPE_RGBA;
  p.row_bytes = static_cast<std::size_t>(w.side) * channels * (p.depth / 8);
  p.bytes.resize(p.row_bytes * static_cast<std::size_t>(w.side));
  for (int y = 0; y < w.side; ++y) {
    png_byte* row = p.bytes.data() + static_cast<std::size_t>(y) * p.row_bytes;
    for (int x = 0; x < w.side; ++x) {
      if (w.kind == Kind::kPalette8) {
        row[x] = bench::SpritePalette::Index(x, y, kCell);
      } else if (w.kind == Kind::kRgb8) {
        bench::SpriteOnKeyPixel(x, y, kCell, row + 3 * static_cast<std::size_t>(x));
      } else {
        double s[4];
        bench::SpritePixel(x, y, kCell, s);
        for (int c = 0; c < 4; ++c) {
          const unsigned max = p.depth == 16 ? 65535u : 255u;
          const auto value = static_cast<unsigned>(std::lround(s[c] * max));
          if (p.depth == 16) {
            row[8 * x + 2 * c] = static_cast<png_byte>(value >> 8);
            row[8 * x + 2 * c + 1] = static_cast<png_byte>(value);
          } else {
            row[4 * x + c] = static_cast<png_byte>(value);
          }
        }
      }
    }
  }
  return p;
}

struct SheetFile {
  std::string path;
  std::size_t file_size = 0;
  std::size_t rows_size = 0;  // our decoded colour and alpha rows
  std::string small_path;     // a 16 x 16 sheet of the same kind and level
};

SheetFile Write(const std::string& path, const Workload& w, const Pixels& p, int level) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_compression_level(png, level);
  const auto side = static_cast<png_uint_32>(w.side);
  png_set_IHDR(png, info, side, side, p.depth, p.png_colour_type,
               w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const bench::SpritePalette palette;
  if (w.kind == Kind::kPalette8) {
    std::vector<png_color> entries(bench::SpritePalette::kEntries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      entries[i] = {palette.colours[3 * i], palette.colours[3 * i + 1], palette.colours[3 * i + 2]};
    }
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_set_tRNS(png, info, palette.alphas.data(), static_cast<int>(palette.alphas.size()),
                 nullptr);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(w.side));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_byte*>(p.bytes.data()) + y * p.row_bytes;
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);

  const bool alpha = w.kind == Kind::kRgba8 || w.kind == Kind::kRgba16;
  const ColourType type = w.kind == Kind::kPalette8 ? ColourType::kPalette
                          : alpha                   ? ColourType::kRgbAlpha
                                                    : ColourType::kRgb;
  const auto n = static_cast<std::size_t>(w.side);
  const std::size_t rows_size = ColourStride(type, p.depth, n) * n + (alpha ? n * n : 0);
  return SheetFile{path, std::filesystem::file_size(path), rows_size, {}};
}

constexpr int kLevels[] = {6, 9};

// The files, each workload's written at every level on its first use, into
// a folder removed at exit.
class Files {
 public:
  ~Files() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const SheetFile& Get(int workload, int level) {
    if (files_.find({workload, level}) == files_.end()) WriteAll(workload);
    return files_.at({workload, level});
  }

 private:
  void WriteAll(int workload) {
    if (dir_.empty()) {
      char pattern[] = "/tmp/velmora_bench_decode_XXXXXX";
      if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
      dir_ = pattern;
    }
    const Workload& w = kWorkloads[workload];
    Workload small = w;
    small.side = 16;
    const Pixels pixels = Generate(w);
    const Pixels small_pixels = Generate(small);
    for (int level : kLevels) {
      const std::string name = std::string(w.name) + "_z" + std::to_string(level);
      SheetFile file = Write(dir_ / (name + ".png"), w, pixels, level);
      file.small_path = Write(dir_ / (name + "_small.png"), small, small_pixels, level).path;
      files_.emplace(std::make_pair(workload, level), file);
    }
  }

  std::filesystem::path dir_;
  std::map<std::pair<int, int>, SheetFile> files_;
};

Files& TheFiles() {
  static Files files;
  return files;
}

void DecodeOurs(const std::string& path) {
  TPNGObject png;
  png.LoadPngFile(path);
  benchmark::DoNotOptimize(png.ColourRow(0));
}

#ifdef VELMORA_HAVE_SPNG
void DecodeSpng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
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

// Where the decoders' large blocks come from. Warm: freed blocks stay in the
// heap and the next decode's rows reuse them. Cold: every large block is a
// fresh mapping, handed back when freed.
void UseMemory(bool warm) {
  if (warm) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  } else {
    mallopt(M_MMAP_MAX, 1 << 16);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);
  }
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and CPU seconds of one call.
struct Took {
  double wall = 0, cpu = 0;
};
Took Time(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = ThreadCpuSeconds();
  work();
  const double c1 = ThreadCpuSeconds();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), c1 - c0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration is one round: ours, libpng (and libspng), in turns so that
// a busy machine slows all alike.
void Ratio(benchmark::State& state, int workload, int level, bool warm) {
  const SheetFile& file = TheFiles().Get(workload, level);
  UseMemory(warm);
  if (warm) {
    // One round unmeasured, so that the heap already holds the blocks.
    DecodeOurs(file.path);
    bench::DecodeWithLibpng(file.path);
  }
  std::vector<double> ours, peer, ours_cpu, peer_cpu, spng;
  for (auto _ : state) {
    const Took a = Time([&] { DecodeOurs(file.path); });
    const Took b = Time([&] { bench::DecodeWithLibpng(file.path); });
    ours.push_back(a.wall);
    ours_cpu.push_back(a.cpu);
    peer.push_back(b.wall);
    peer_cpu.push_back(b.cpu);
#ifdef VELMORA_HAVE_SPNG
    spng.push_back(Time([&] { DecodeSpng(file.path); }).wall);
#endif
  }
  UseMemory(false);
  state.counters["ours_ms"] = Median(ours) * 1e3;
  state.counters["libpng_ms"] = Median(peer) * 1e3;
  state.counters["ratio"] = Median(ours) / Median(peer);
  state.counters["cpu_ratio"] = Median(ours_cpu) / Median(peer_cpu);
  if (!spng.empty()) state.counters["spng_ratio"] = Median(spng) / Median(peer);
}

// The resident growth of one LoadPngFile, measured in a child process whose
// peak has been reset, with freed heap handed back first. With `first` set,
// the child loads that file first, so that what the decoder's code and its
// libraries take once in a process is not counted against the load.
double PeakGrowthBytes(const std::string& path, const std::string& first) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (!first.empty()) DecodeOurs(first);
    testing::StartPeakAfresh();
    const long before = testing::StatusKiB("VmRSS");
    DecodeOurs(path);
    const long peak = testing::StatusKiB("VmHWM");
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

void PeakMemory(benchmark::State& state, int workload, int level) {
  const SheetFile& file = TheFiles().Get(workload, level);
  double growth = 0;
  double first_growth = 0;
  for (auto _ : state) {
    growth = PeakGrowthBytes(file.path, file.small_path);
    first_growth = PeakGrowthBytes(file.path, "");
  }
  const double budget = static_cast<double>(file.rows_size + file.file_size);
  state.counters["peak_MiB"] = growth / (1 << 20);
  state.counters["budget_MiB"] = budget / (1 << 20);
  state.counters["peak_ratio"] = growth / budget;
  state.counters["first_load_peak_ratio"] = first_growth / budget;
}

// Names each case by its sheet, level and memory.
void RegisterAll() {
  for (int w = 0; w < kWorkloadCount; ++w) {
    for (int level : kLevels) {
      for (int warm : {1, 0}) {
        const std::string name = std::string("Ratio/") + kWorkloads[w].name + "/z" +
                                 std::to_string(level) + (warm ? "/warm" : "/cold");
        benchmark::RegisterBenchmark(name.c_str(), Ratio, w, level, warm == 1)
            ->Iterations(kWorkloads[w].rounds)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  for (int w = 0; w < kWorkloadCount; ++w) {
    for (int level : kLevels) {
      const std::string name =
          std::string("PeakMemory/") + kWorkloads[w].name + "/z" + std::to_string(level);
      benchmark::RegisterBenchmark(name.c_str(), PeakMemory, w, level)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  velmora::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
