#pragma once
// Runs the product's work and its peer in turns, so that a busy machine
// slows both alike, and reports ours / peer as two counters: `name` from
// wall-clock time and `name`_cpu from the process's CPU time (user and
// system, page faults included, every thread of the work counted), which
// other processes disturb less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace velmora::bench {

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Ours, typename Peer>
void InTurns(benchmark::State& state, const std::string& name, Ours ours, Peer peer) {
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> ours_wall{0}, peer_wall{0};
  double ours_cpu = 0, peer_cpu = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = ProcessCpuSeconds();
    peer();
    const auto t1 = Clock::now();
    const double c1 = ProcessCpuSeconds();
    ours();
    ours_wall += Clock::now() - t1;
    ours_cpu += ProcessCpuSeconds() - c1;
    peer_wall += t1 - t0;
    peer_cpu += c1 - c0;
  }
  state.counters[name] = ours_wall / peer_wall;
  state.counters[name + "_cpu"] = ours_cpu / peer_cpu;
}

}  // namespace velmora::bench
