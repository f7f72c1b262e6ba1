#pragma once
// Disks other than the machine's own, for the writes of a test: one with
// little room left, one whose flush fails.
#include <cstddef>

#include "base/atomic_file.h"

namespace velmora::testing {

// Writes fail as on a full disk once `room` bytes have gone through them,
// counted down across every file written with these options.
inline FileWriteOptions DiskWithRoom(std::size_t& room) {
  FileWriteOptions options;
  options.room = &room;
  return options;
}

// The flush before the rename fails, as fsync does on an I/O error.
inline FileWriteOptions DiskWhoseFlushFails() {
  FileWriteOptions options;
  options.flush = [] { return false; };
  return options;
}

}  // namespace velmora::testing
