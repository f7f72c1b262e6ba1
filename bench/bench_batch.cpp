// velmora-export --batch on 64 jobs: the example sheet scaled 1 to 4 times
// (16 jobs each), each with the example scenario written eight times over.
//   batch_two_threads  wall time of the batch on -j 2 / the same batch on
//                      -j 1, in turns, every job exported (--force)
//                      (target <= 0.6)
//   up_to_date_ms_per_job
//                      a second run with nothing changed, per job (target <= 5)
//   bench_batch --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/in_turns.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Builds a folder of export jobs, runs the export program on it as a child process, and times
// those runs. Jobs reads the example sheet into an Rgba, writes enlarged copies of it and a batch
// file that names them, and deletes the folder when it is destroyed. Both benchmarks build a Jobs
// first and hand its batch file to RunProgram, which returns only once the child has ended, so the
// measured time includes starting the process. A PNG that cannot be read or written, or a failed
// run, throws.
struct Rgba {
  int width = 0, height = 0;
  std::vector<png_byte> pixels;
};

Rgba ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error(path);
  // Set before the buffer is sized: PNG_IMAGE_SIZE counts bytes by this format, four a pixel here,
  // and libpng converts whatever the file holds to it.
  image.format = PNG_FORMAT_RGBA;
  Rgba rgba{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  rgba.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.pixels.data(), 0, nullptr)) {
    throw std::runtime_error(path);
  }
  return rgba;
}

void WriteScaledPng(const Rgba& from, int scale, const std::string& path) {
  Rgba to{from.width * scale, from.height * scale, {}};
  to.pixels.resize(std::size_t(to.width) * to.height * 4);
  for (int y = 0; y < to.height; ++y) {
    for (int x = 0; x < to.width; ++x) {
      // Nearest-neighbour enlargement: integer division maps each scale × scale block to one
      // source pixel, so at scale 3 columns 6 to 8 all read source column 2. `scale` must be at
      // least 1.
      const std::size_t at = (std::size_t(y / scale) * from.width + x / scale) * 4;
      std::copy_n(&from.pixels[at], 4, &to.pixels[(std::size_t(y) * to.width + x) * 4]);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = to.width;
  image.height = to.height;
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, to.pixels.data(), 0, nullptr)) {
    throw std::runtime_error(path);
  }
}

// The 64 jobs in a fresh folder; returns the batch file's path.
class Jobs {
 public:
  // The process id keeps simultaneous runs apart, but two Jobs alive in one process would share
  // this folder, and the first destroyed would delete the other's files.
  Jobs() : folder_(fs::temp_directory_path() / ("bench_batch." + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    const Rgba dancer = ReadPng(VELMORA_EXAMPLES_DIR "/dancer.png");
    std::ifstream scenario_in(VELMORA_EXAMPLES_DIR "/dancer-scenario.txt", std::ios::binary);
    std::stringstream scenario;
    scenario << scenario_in.rdbuf();
    std::ofstream scenario_out(folder_ / "scenario.txt", std::ios::binary);
    for (int i = 0; i < 8; ++i) scenario_out << scenario.str();
    std::ofstream batch(folder_ / "jobs.json");
    batch << "{\"jobs\": [\n";
    for (int scale = 1; scale <= 4; ++scale) {
      WriteScaledPng(dancer, scale, (folder_ / ("dancer" + std::to_string(scale) + ".png")));
    }
    // The sheets take turns, so job 5 uses dancer2.png, and each job has its own output folder, so
    // none overwrites another's files.
    for (int job = 0; job < 64; ++job) {
      batch << (job ? ",\n" : "") << "{\"sheet\": \"dancer" << job % 4 + 1
            << ".png\", \"scenario\": \"scenario.txt\", \"folder\": \"out/" << job
            << "\", \"h\": 4, \"v\": 2, \"atlas\": \"aseprite\"}";
    }
    batch << "\n]}\n";
  }
  ~Jobs() { fs::remove_all(folder_); }
  std::string File() const { return (folder_ / "jobs.json").string(); }

 private:
  fs::path folder_;
};

// Runs velmora-export with `args`, its output thrown away.
void RunProgram(const std::vector<std::string>& args) {
  // These pointers borrow the strings in `args`, which outlive the call; execv needs the closing
  // null.
  std::vector<char*> argv{const_cast<char*>(VELMORA_EXPORT_PROGRAM)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit leaves the child without running the exit handlers or flushing the stdio buffers it
    // copied from the benchmark process.
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execv(VELMORA_EXPORT_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that was killed or returned non-zero must not count as a quick run.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("velmora-export failed");
  }
}

void BM_BatchOnTwoThreads(benchmark::State& state) {
  const Jobs jobs;
  bench::InTurns(
      state, "batch_two_threads",
      [&] {
        // Both sides write the same output folders, so without --force a later run could find its
        // work already done.
        RunProgram({"--batch", jobs.File(), "-j", "2", "--force"});
      },
      [&] {
        RunProgram({"--batch", jobs.File(), "-j", "1", "--force"});
      });
}
BENCHMARK(BM_BatchOnTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UpToDate(benchmark::State& state) {
  const Jobs jobs;
  // This untimed run makes the outputs that the timed runs then find up to date.
  RunProgram({"--batch", jobs.File()});
  std::chrono::duration<double, std::milli> total{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RunProgram({"--batch", jobs.File()});
    total += std::chrono::steady_clock::now() - start;
  }
  // Five runs taking 1600 ms in total give 1600 / 5 / 64 = 5 ms a job.
  state.counters["up_to_date_ms_per_job"] = total.count() / state.iterations() / 64;
}
BENCHMARK(BM_UpToDate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
