/*
 * Decides whether a job can be skipped by comparing a stamp file with the present state.
 * InputsHash digests the version, both input files and the options; WriteStamp stores that hash
 * with the size and time of the outputs, and IsUpToDate builds the same text again and compares it
 * whole. WriteStamp has to run after the export, since it records the outputs as it finds them.
 */
#include "cli/job_stamp.h"

#include <xxhash.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/file_paths.h"
#include "base/read_only_file.h"
#include "core/version.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

struct StateFree {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

void HashText(XXH3_state_t* state, const std::string& text) {
  // Each piece with its length first, so that pieces cannot run together.
  const std::uint64_t size = text.size();
  // Thus "ab" then "c" hashes differently from "a" then "bc".
  XXH3_64bits_update(state, &size, sizeof size);
  XXH3_64bits_update(state, text.data(), text.size());
}

// Reads in blocks of 65536 bytes, so memory use does not grow with the file. The length follows
// the bytes here because it is known only once the file has been read.
void HashFile(XXH3_state_t* state, const std::string& path) {
  ReadOnlyFile file(path);
  std::vector<char> block(1 << 16);
  std::uint64_t size = 0;
  while (const std::size_t got = file.ReadSome(block.data(), block.size())) {
    XXH3_64bits_update(state, block.data(), got);
    size += got;
  }
  XXH3_64bits_update(state, &size, sizeof size);
}

std::vector<std::string> Outputs(const ExportRequest& request) {
  std::vector<std::string> names = {"dance.txt", kDanceImageName};
  if (request.atlas != AtlasFormat::kNone) names.push_back(AtlasFileName(request.atlas));
  return names;
}

// "NAME SIZE TIME" for each output; empty when one is missing.
std::string OutputsState(const ExportRequest& request) {
  std::string state;
  for (const std::string& name : Outputs(request)) {
    const fs::path path = FileSystemPath(request.folder) / FileSystemPath(name);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // The empty text makes IsUpToDate answer false.
    if (ec) return "";
    const fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec) return "";
    state += name + " " + std::to_string(size) + " " +
             std::to_string(time.time_since_epoch().count()) + "\n";
  }
  return state;
}

std::string StampPath(const ExportRequest& request) {
  return PathInFolder(request.folder, kStampName);
}

}  // namespace

std::string InputsHash(const ExportRequest& request) {
  const std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
  XXH3_64bits_reset(state.get());
  HashText(state.get(), kVersion);
  HashFile(state.get(), request.sheet);
  HashFile(state.get(), request.scenario);
  // The folder is left out: it does not change what is exported, and the stamp lies in it anyway.
  std::ostringstream options;
  options << request.count_h_text << '\n'
          << request.count_v_text << '\n'
          << static_cast<int>(request.atlas) << ' ' << request.remove_other_atlases << ' '
          << request.fps << '\n'
          << request.atlas_prefix << '\n'
          << request.spacing.offset_x << ',' << request.spacing.offset_y << ' '
          << request.spacing.gap_x << ',' << request.spacing.gap_y << ' ' << request.exact_colours;
  HashText(state.get(), options.str());
  // 16 hex digits, padded with zeros, and the closing null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(XXH3_64bits_digest(state.get())));
  return hex;
}

bool IsUpToDate(const ExportRequest& request, const std::string& hash) {
  std::error_code ec;
  if (!fs::is_regular_file(FileSystemPath(StampPath(request)), ec)) return false;
  std::string stamp;
  try {
    ReadOnlyFile file(StampPath(request));
    char block[4096];
    while (const std::size_t got = file.ReadSome(block, sizeof block)) stamp.append(block, got);
  } catch (const Failure&) {
    return false;  // an unreadable stamp is no stamp: the export runs again
  }
  const std::string outputs = OutputsState(request);
  // The test for empty matters: a stamp written while an output was missing is just the hash and a
  // line break, and would otherwise match as long as the output stays missing.
  return !outputs.empty() && stamp == hash + "\n" + outputs;
}

void WriteStamp(const ExportRequest& request, const std::string& hash) {
  const std::string stamp = hash + "\n" + OutputsState(request);
  WriteFileAtomically(StampPath(request), stamp.data(), stamp.size());
}

}  // namespace velmora::cli
