// Decoding speed and memory of TPNGObject::LoadPngFile against libpng (and
// libspng, where it is installed), on generated sprite sheets written through
// libpng: the five first sheets at zlib levels 6 and 9,
//   rgba8_2048       2048 x 2048 RGBA, 8 bits
//   palette8_2048    2048 x 2048 palette, 8 bits, a tRNS chunk over its first entries
//   rgb8_4096        4096 x 4096 RGB, 8 bits, sprites on a key colour
//   rgba16_adam7_1024  1024 x 1024 RGBA, 16 bits, Adam7
//   rgba8_8192       8192 x 8192 RGBA, 8 bits
// then every kind (RGB and RGBA at 8 and 16 bits, grey at 1 to 16 bits, grey
// with alpha, palettes of 1 to 8 bits), with and without tRNS and gAMA,
// interlaced or not, each named by kind, size and writer, at zlib 6 (the
// Pillow RGB sheet at 9 too). The writer suffix gives the filter mix:
// none for libpng's default heuristic, _pillow for Sub, Up or Paeth chosen
// per row, _magick for None on every row.
// Ratio/<sheet>/<level>/<memory> decodes with ours and libpng in turns, each
// to its own row layout, and reports the median times of the rounds and
// `ratio` = median ours / median libpng (target <= 0.5 on every sheet), with
// `cpu_ratio` the same for the process's CPU time (every thread), which other processes
// disturb less. Memory "warm": the rows land in memory the process has
// already touched (the heap's, or the block our allocator kept); "cold":
// every decode gets fresh pages from the system, so its page faults count,
// the heap and our allocator keeping no freed block. PeakMemory/<sheet>
// reports the peak resident growth of one load in a child process as
// `peak_ratio` = peak / (rows + file size) (target <= 1.1), the child having
// loaded a 16 x 16 sheet first so that the decoder's code and libraries,
// paged in once per process, do not count; `first_load_peak_ratio` is the
// same for the first load in a fresh child.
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

#include "base/zeroed_pages.h"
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

// The filter choices of the writers users have: libpng's default heuristic
// (every filter, or None for palette and packed grey), Pillow's (Sub, Up or
// Paeth per row by heuristic), ImageMagick's (mostly None).
enum class Writer { kLibpng, kPillow, kMagick };

struct Workload {
  const char* name;
  int colour_type;  // PNG_COLOR_TYPE_*
  int depth;
  int side;
  bool interlaced;
  bool trns;  // a tRNS chunk: palette alphas, or a grey or RGB key colour
  bool gama;  // a gAMA chunk of 1.0, which makes the decoder map samples
  Writer writer;
  bool level9;  // written at zlib 9 besides 6
  int rounds;   // rounds of ours and libpng whose medians are compared
};

constexpr int kGrey = PNG_COLOR_TYPE_GRAY;
constexpr int kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int kPalette = PNG_COLOR_TYPE_PALETTE;
constexpr int kRgb = PNG_COLOR_TYPE_RGB;
constexpr int kRgba = PNG_COLOR_TYPE_RGBA;
constexpr Writer kLibpng = Writer::kLibpng;
constexpr Writer kPillow = Writer::kPillow;
constexpr Writer kMagick = Writer::kMagick;

constexpr Workload kWorkloads[] = {
    {"rgba8_2048", kRgba, 8, 2048, false, false, false, kLibpng, true, 9},
    {"palette8_2048", kPalette, 8, 2048, false, true, false, kLibpng, true, 9},
    {"rgb8_4096", kRgb, 8, 4096, false, false, false, kLibpng, true, 7},
    {"rgba16_adam7_1024", kRgba, 16, 1024, true, false, false, kLibpng, true, 9},
    {"rgba8_8192", kRgba, 8, 8192, false, false, false, kLibpng, true, 5},
    // Every kind, and the writers' filter mixes, at zlib 6.
    {"rgb8_4096_pillow", kRgb, 8, 4096, false, false, false, kPillow, true, 5},
    {"rgb8_4096_magick", kRgb, 8, 4096, false, false, false, kMagick, false, 5},
    {"rgb8_trns_2048_pillow", kRgb, 8, 2048, false, true, false, kPillow, false, 7},
    {"rgb8_gama_2048_pillow", kRgb, 8, 2048, false, false, true, kPillow, false, 7},
    {"rgb8_adam7_2048", kRgb, 8, 2048, true, false, false, kLibpng, false, 5},
    {"rgb16_2048", kRgb, 16, 2048, false, false, false, kLibpng, false, 5},
    {"rgb16_2048_pillow", kRgb, 16, 2048, false, false, false, kPillow, false, 5},
    {"rgba8_2048_pillow", kRgba, 8, 2048, false, false, false, kPillow, false, 7},
    {"rgba8_2048_magick", kRgba, 8, 2048, false, false, false, kMagick, false, 7},
    {"rgba8_gama_2048", kRgba, 8, 2048, false, false, true, kLibpng, false, 7},
    {"rgba8_adam7_2048", kRgba, 8, 2048, true, false, false, kLibpng, false, 5},
    {"grey1_2048", kGrey, 1, 2048, false, false, false, kLibpng, false, 7},
    {"grey2_2048", kGrey, 2, 2048, false, false, false, kLibpng, false, 7},
    {"grey4_2048", kGrey, 4, 2048, false, false, false, kLibpng, false, 7},
    {"grey8_2048", kGrey, 8, 2048, false, false, false, kLibpng, false, 7},
    {"grey8_2048_pillow", kGrey, 8, 2048, false, false, false, kPillow, false, 7},
    {"grey8_trns_gama_2048", kGrey, 8, 2048, false, true, true, kLibpng, false, 7},
    {"grey8_adam7_2048", kGrey, 8, 2048, true, false, false, kLibpng, false, 7},
    {"grey16_2048", kGrey, 16, 2048, false, false, false, kLibpng, false, 7},
    {"greyalpha8_2048", kGreyAlpha, 8, 2048, false, false, false, kLibpng, false, 7},
    {"greyalpha16_2048_pillow", kGreyAlpha, 16, 2048, false, false, false, kPillow, false, 7},
    {"palette1_2048", kPalette, 1, 2048, false, true, false, kLibpng, false, 7},
    {"palette2_2048", kPalette, 2, 2048, false, true, false, kLibpng, false, 7},
    {"palette4_2048", kPalette, 4, 2048, false, true, false, kLibpng, false, 7},
    {"palette8_opaque_2048", kPalette, 8, 2048, false, false, false, kLibpng, false, 7},
    {"palette8_gama_2048_pillow", kPalette, 8, 2048, false, true, true, kPillow, false, 7},
    {"palette8_adam7_2048", kPalette, 8, 2048, true, true, false, kLibpng, false, 7},
};
constexpr int kWorkloadCount = static_cast<int>(std::size(kWorkloads));
// The sheets whose peak memory is measured: the first five.
constexpr int kPeakSheets = 5;
constexpr int kCell = 64;

int Channels(int colour_type) {
  switch (colour_type) {
    case kGreyAlpha:
      return 2;
    case kRgb:
      return 3;
    case kRgba:
      return 4;
    default:
      return 1;
  }
}

// The unfiltered PNG rows of a workload, generated once.
struct Pixels {
  std::size_t row_bytes = 0;
  std::vector<png_byte> bytes;
};

// Puts sample `x` of `depth` bits (1 to 16) into a row, big-endian and
// leftmost in the high bits as PNG packs them.
void PutSample(png_byte* row, std::size_t x, int depth, unsigned value) {
  if (depth == 16) {
    row[2 * x] = static_cast<png_byte>(value >> 8);
    row[2 * x + 1] = static_cast<png_byte>(value);
  } else if (depth == 8) {
    row[x] = static_cast<png_byte>(value);
  } else {
    const std::size_t per_byte = static_cast<std::size_t>(8 / depth);
    const int shift = 8 - depth * static_cast<int>(x % per_byte + 1);
    row[x / per_byte] = static_cast<png_byte>(row[x / per_byte] | (value << shift));
  }
}

// A palette picture of 2^depth entries: the sprite palette's indices, folded
// into the smaller palettes as background, border, outline and hues.
unsigned PaletteIndex(int x, int y, int depth) {
  const unsigned index = bench::SpritePalette::Index(x, y, kCell);
  const unsigned entries = 1u << depth;
  if (entries >= bench::SpritePalette::kEntries) return index;
  if (entries == 2) return index == 0 ? 0 : 1;
  if (entries == 4) return index == 0 ? 0 : (index < 4 ? 1 : (index == 4 ? 2 : 3));
  const unsigned first = bench::SpritePalette::kFirstShaded;
  return index < first ? index : first + (index - first) % (entries - first);
}

Pixels Generate(const Workload& w) {
  Pixels p;
  const int channels = Channels(w.colour_type);
  const unsigned max = (1u << w.depth) - 1;
  p.row_bytes = (static_cast<std::size_t>(w.side) * channels * w.depth + 7) / 8;
  p.bytes.assign(p.row_bytes * static_cast<std::size_t>(w.side), 0);
  for (int y = 0; y < w.side; ++y) {
    png_byte* row = p.bytes.data() + static_cast<std::size_t>(y) * p.row_bytes;
    for (int x = 0; x < w.side; ++x) {
      const auto at = static_cast<std::size_t>(x) * channels;
      if (w.colour_type == kPalette) {
        PutSample(row, at, w.depth, PaletteIndex(x, y, w.depth));
        continue;
      }
      double s[4];
      bench::SpritePixel(x, y, kCell, s);
      if (w.colour_type == kRgb && w.depth == 8) {
        bench::SpriteOnKeyPixel(x, y, kCell, row + at);
        continue;
      }
      if (w.colour_type == kRgb || w.colour_type == kGrey) {
        // Opaque kinds: the sprites on a key colour (magenta, or white).
        const bool inside = s[3] >= 0.5;
        if (w.colour_type == kGrey) {
          s[0] = inside ? 0.3 * s[0] + 0.59 * s[1] + 0.11 * s[2] : 1.0;
        } else if (!inside) {
          s[0] = s[2] = 1.0;
          s[1] = 0.0;
        }
      } else if (w.colour_type == kGreyAlpha) {
        s[0] = 0.3 * s[0] + 0.59 * s[1] + 0.11 * s[2];
        s[1] = s[3];
      }
      for (int c = 0; c < channels; ++c) {
        PutSample(row, at + static_cast<std::size_t>(c), w.depth,
                  static_cast<unsigned>(std::lround(s[c] * max)));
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
  switch (w.writer) {
    case Writer::kLibpng:
      break;
    case Writer::kPillow:
      // Pillow also writes its image data in IDAT chunks of 64 KiB.
      png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
      png_set_compression_buffer_size(png, 64 * 1024);
      break;
    case Writer::kMagick:
      png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
      break;
  }
  const auto side = static_cast<png_uint_32>(w.side);
  png_set_IHDR(png, info, side, side, w.depth, w.colour_type,
               w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (w.gama) png_set_gAMA_fixed(png, info, 100000);
  const bench::SpritePalette palette;
  if (w.colour_type == kPalette) {
    const int entries = std::min(bench::SpritePalette::kEntries, 1 << w.depth);
    std::vector<png_color> colours(static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {palette.colours[3 * i], palette.colours[3 * i + 1], palette.colours[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours.data(), entries);
    if (w.trns) {
      png_set_tRNS(png, info, palette.alphas.data(),
                   std::min(entries - 1, static_cast<int>(palette.alphas.size())), nullptr);
    }
  } else if (w.trns) {
    const unsigned max = (1u << w.depth) - 1;
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(max);
    key.red = key.blue = static_cast<png_uint_16>(max);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(w.side));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_byte*>(p.bytes.data()) + y * p.row_bytes;
  }
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);

  const bool alpha = w.colour_type == kRgba || w.colour_type == kGreyAlpha;
  const auto n = static_cast<std::size_t>(w.side);
  const std::size_t rows_size =
      ColourStride(static_cast<ColourType>(w.colour_type), w.depth, n) * n + (alpha ? n * n : 0);
  return SheetFile{path, std::filesystem::file_size(path), rows_size, {}};
}

std::vector<int> Levels(const Workload& w) {
  return w.level9 ? std::vector<int>{6, 9} : std::vector<int>{6};
}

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
    for (int level : Levels(w)) {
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

// Every thread's, the decoder's helpers among them.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and CPU seconds of one call.
struct Took {
  double wall = 0, cpu = 0;
};
Took Time(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  work();
  const double c1 = CpuSeconds();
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
    // Cold: the blocks our allocator keeps for reuse go back too, as the
    // heap's do.
    if (!warm) GiveBackKeptPages();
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
    for (int level : Levels(kWorkloads[w])) {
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
  for (int w = 0; w < kPeakSheets; ++w) {
    for (int level : Levels(kWorkloads[w])) {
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
