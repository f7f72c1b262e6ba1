// The deflater against zlib 1.2 itself at level 9 (window 15, memory level
// 8, default strategy), each given the whole input at once, in turns, on
// four kinds of input:
//   0 random   incompressible noise: nothing for any match finder to find
//   1 text     this program's own sources, read at run time, one after another
//   2 png      the filtered rows of a real PNG file (the window's screenshot)
//   3 sprites  Sub-filtered RGBA rows of a sheet of shaded, outlined sprites
// The ratio (deflater_over_zlib, and _cpu by process CPU time) is the
// deflater's time over zlib's; the target is at most 1.0 on each.
//   bench_deflate --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/in_turns.h"
#include "bench/sprite_pixels.h"
#include "imaging/deflate/deflater.h"
#include "tests/support/bit_mix.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum Input { kRandom = 0, kText = 1, kPngRows = 2, kSprites = 3 };

Bytes Random(std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) {
    out[i] = static_cast<std::uint8_t>(testing::BitMix(static_cast<std::uint32_t>(i)));
  }
  return out;
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The C++ sources and headers under the source folder's code folders, in
// name order, up to `limit` bytes.
Bytes SourceText(std::size_t limit) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"imaging", "core", "base", "cli", "app", "tests"}) {
    const std::filesystem::path root = std::filesystem::path(VELMORA_SOURCE_DIR) / folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  Bytes out;
  for (const auto& file : files) {
    const Bytes text = ReadFile(file);
    out.insert(out.end(), text.begin(), text.end());
    if (out.size() >= limit) break;
  }
  if (out.size() < 65536) throw std::runtime_error("too little source text found");
  out.resize(std::min(out.size(), limit));
  return out;
}

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The filtered rows of a PNG file: its IDAT chunks' zlib stream, inflated.
Bytes PngRows(const std::filesystem::path& path) {
  const Bytes file = ReadFile(path);
  Bytes stream;
  std::uint32_t width = 0, height = 0;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = Be32(&file[at]);
    const std::uint8_t* type = &file[at + 4];
    const std::uint8_t* data = &file[at + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) width = Be32(data), height = Be32(data + 4);
    if (std::memcmp(type, "IDAT", 4) == 0) stream.insert(stream.end(), data, data + length);
    at += 12 + std::size_t{length};
  }
  // Generous: 8 bytes a pixel and a filter byte a row.
  uLongf size = (std::size_t{width} * 8 + 1) * height;
  Bytes rows(size);
  if (width == 0 || uncompress(rows.data(), &size, stream.data(), stream.size()) != Z_OK) {
    throw std::runtime_error("cannot read " + path.string());
  }
  rows.resize(size);
  return rows;
}

// A sheet of 128-pixel cells, its rows Sub-filtered as the export writes them.
Bytes SpriteRows(int side) {
  Bytes out;
  for (int y = 0; y < side; ++y) {
    out.push_back(1);
    std::uint8_t left[4] = {};
    for (int x = 0; x < side; ++x) {
      double rgba[4];
      bench::SpritePixel(x, y, 128, rgba);
      for (int k = 0; k < 4; ++k) {
        const auto v = static_cast<std::uint8_t>(std::lround(rgba[k] * 255));
        out.push_back(static_cast<std::uint8_t>(v - left[k]));
        left[k] = v;
      }
    }
  }
  return out;
}

const Bytes& InputOf(Input input) {
  static const Bytes random = Random(4 << 20);
  static const Bytes text = SourceText(4 << 20);
  static const Bytes png =
      PngRows(std::filesystem::path(VELMORA_SOURCE_DIR) / "packaging/screenshots/main-window.png");
  static const Bytes sprites = SpriteRows(512);
  switch (input) {
    case kRandom:
      return random;
    case kText:
      return text;
    case kPngRows:
      return png;
    default:
      return sprites;
  }
}

std::size_t WithZlib(const Bytes& input, Bytes& out) {
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  out.resize(size);
  if (compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), 9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  return size;
}

std::size_t WithDeflater(const Bytes& input, Bytes& out) {
  std::size_t size = 0;
  Deflater deflater(9, [&](const std::uint8_t* data, std::size_t n) {
    if (out.size() < size + n) out.resize(size + n);
    std::memcpy(out.data() + size, data, n);
    size += n;
  });
  deflater.Write(input.data(), input.size());
  deflater.Finish();
  return size;
}

void BM_DeflaterOverZlib(benchmark::State& state) {
  const Bytes& input = InputOf(static_cast<Input>(state.range(0)));
  Bytes ours, peer;
  // The same bytes, or the ratio compares different work.
  ours.resize(WithDeflater(input, ours));
  peer.resize(WithZlib(input, peer));
  if (ours != peer) return state.SkipWithError("the deflater's bytes are not zlib's");
  state.counters["ratio_percent"] = 100.0 * static_cast<double>(peer.size()) / input.size();
  bench::InTurns(
      state, "deflater_over_zlib", [&] { benchmark::DoNotOptimize(WithDeflater(input, ours)); },
      [&] { benchmark::DoNotOptimize(WithZlib(input, peer)); });
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

BENCHMARK(BM_DeflaterOverZlib)
    ->ArgName("input")
    ->Arg(kRandom)
    ->Arg(kText)
    ->Arg(kPngRows)
    ->Arg(kSprites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
