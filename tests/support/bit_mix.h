#pragma once
// A cheap, well-spread 32-bit integer hash, for test and benchmark data that
// must look like noise yet come out the same on every run.
#include <cstdint>

namespace velmora::testing {

inline std::uint32_t BitMix(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  return v ^ (v >> 16);
}

}  // namespace velmora::testing
