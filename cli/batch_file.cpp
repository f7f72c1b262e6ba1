/*
 * Turns a JSON batch file into a list of export jobs, ready to run. ReadBatchFile reads and parses
 * the whole file, then starts each job from the caller's defaults and overwrites them with the
 * fields the job gives, fetched and type-checked through JobReader. Relative paths are resolved
 * against the batch file's folder, not the working directory. The first problem found throws, so a
 * caller gets the complete list or nothing.
 */
#include "cli/batch_file.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <tuple>

#include "base/file_paths.h"
#include "base/read_only_file.h"

namespace velmora::cli {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  ReadOnlyFile file(path);
  std::string bytes;
  // A read may fill only part of the block, so only the bytes got are appended; a count of 0 ends
  // the loop.
  char block[1 << 14];
  while (const std::size_t got = file.ReadSome(block, sizeof block)) bytes.append(block, got);
  return bytes;
}

// Messages count jobs from 1: index 0 is "job 1".
std::string JobName(std::size_t index) { return "job " + std::to_string(index + 1); }

// Being [[noreturn]] lets JobReader::Count end in this call without returning a value.
[[noreturn]] void BadField(const std::string& file, std::size_t index, const std::string& field,
                           const std::string& problem) {
  throw BadBatchFile(file + ": " + JobName(index) + ": \"" + field + "\" " + problem);
}

// A path relative to the batch file's folder, as build tools read them.
std::string Beside(const fs::path& folder, const std::string& path) {
  // With the folder /a/b, "../c" becomes /a/c; an absolute path comes back exactly as written.
  const fs::path given = FileSystemPath(path);
  return given.is_absolute() ? path : Utf8Text((folder / given).lexically_normal());
}

// Holds references only, so it must not outlive the path and the parsed JSON; the loop makes a new
// one for each job.
struct JobReader {
  const std::string& file;
  std::size_t index;
  const Json& job;

  // Null means the field is absent. A field written as JSON null is present, so it fails the
  // caller's type check instead of taking the default.
  const Json* Field(const char* name, bool required) const {
    const auto at = job.find(name);
    if (at == job.end()) {
      if (required) BadField(file, index, name, "is missing");
      return nullptr;
    }
    return &*at;
  }
  std::string Text(const char* name, bool required, std::string fallback = "") const {
    const Json* value = Field(name, required);
    if (value == nullptr) return fallback;
    if (!value->is_string()) BadField(file, index, name, "must be text");
    return value->get<std::string>();
  }
  // A cell count: a whole number, or count text as --h takes it ("$10").
  std::string Count(const char* name) const {
    const Json* value = Field(name, true);
    // 12 becomes "12", while 12.0 is a floating-point number to the parser and is refused. Text
    // passes through unparsed.
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_string()) return value->get<std::string>();
    BadField(file, index, name, "must be a whole number or count text such as \"$10\"");
  }
};

}  // namespace

std::vector<BatchJob> ReadBatchFile(const std::string& path, const ExportRequest& defaults) {
  const std::string bytes = ReadAll(path);
  Json root;
  try {
    root = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::parse_error& error) {
    throw BadBatchFile(path + ": not JSON: " + error.what());
  }
  // The order matters: operator[] on anything but an object or null would throw the library's own
  // type error instead of BadBatchFile.
  if (!root.is_object() || !root.contains("jobs") || !root["jobs"].is_array()) {
    throw BadBatchFile(path + ": needs {\"jobs\": [...]}, a list of jobs");
  }
  const fs::path folder = FileSystemPath(path).parent_path();
  // A field read below must also be listed here, or the key check refuses it first.
  static const std::set<std::string> kFields = {"sheet",  "scenario", "folder",       "h",
                                                "v",      "atlas",    "fps",          "prefix",
                                                "offset", "gap",      "exact_colours"};
  std::vector<BatchJob> jobs;
  // Canonical output folder to the index of the job that claimed it.
  std::map<std::string, std::size_t> folders;
  const Json& list = root["jobs"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& job = list[i];
    if (!job.is_object()) throw BadBatchFile(path + ": " + JobName(i) + ": is not an object");
    for (const auto& [key, value] : job.items()) {
      if (kFields.count(key) == 0) BadField(path, i, key, "is not a job field");
    }
    const JobReader read{path, i, job};
    BatchJob batch_job;
    ExportRequest& request = batch_job.request;
    request = defaults;
    request.sheet = Beside(folder, read.Text("sheet", true));
    request.scenario = Beside(folder, read.Text("scenario", true));
    batch_job.label = read.Text("folder", true);
    // Checked before the join, which would turn empty text into the batch file's own folder.
    if (batch_job.label.empty()) BadField(path, i, "folder", "is empty");
    request.folder = Beside(folder, batch_job.label);
    request.count_h_text = read.Count("h");
    request.count_v_text = read.Count("v");
    if (const Json* atlas = read.Field("atlas", false)) {
      const std::optional<AtlasFormat> format =
          atlas->is_string() ? AtlasFormatNamed(atlas->get<std::string>()) : std::nullopt;
      if (!format)
        BadField(path, i, "atlas", "must be \"json\", \"aseprite\", \"godot\" or \"none\"");
      request.atlas = *format;
      // An explicit "none" also asks for other atlases to be removed; leaving the field out keeps
      // both defaults.
      request.remove_other_atlases = *format == AtlasFormat::kNone;
    }
    if (const Json* fps = read.Field("fps", false)) {
      // Compared as 64 bits before narrowing: 4294967326 is refused here, where a cast to int
      // would make it 30.
      if (!fps->is_number_integer() || fps->get<std::int64_t>() < kLeastFps ||
          fps->get<std::int64_t>() > kMostFps) {
        BadField(path, i, "fps", "must be a whole number from 1 to 60");
      }
      request.fps = fps->get<int>();
    }
    request.atlas_prefix = read.Text("prefix", false, request.atlas_prefix);
    // The grid's margin and gap as on the command line ("X,Y"); their range
    // is the export's to judge.
    for (const auto& [name, x, y] :
         {std::tuple{"offset", &request.spacing.offset_x, &request.spacing.offset_y},
          std::tuple{"gap", &request.spacing.gap_x, &request.spacing.gap_y}}) {
      // An absent field leaves both defaults; "2,3" as offset sets offset_x to 2 and offset_y to
      // 3.
      if (read.Field(name, false) == nullptr) continue;
      const std::optional<PixelPair> pair = ReadPixelPair(read.Text(name, false));
      if (!pair) BadField(path, i, name, "must be text X,Y (two whole numbers, such as \"2,2\")");
      *x = pair->x;
      *y = pair->y;
    }
    if (const Json* exact = read.Field("exact_colours", false)) {
      if (!exact->is_boolean()) BadField(path, i, "exact_colours", "must be true or false");
      request.exact_colours = exact->get<bool>();
    }
    // Resolves links in the part of the path that exists, so a folder and a link to it clash, yet
    // the folder need not exist.
    const std::string key = Utf8Text(fs::weakly_canonical(FileSystemPath(request.folder)));
    // emplace keeps the earlier entry, so the message can name both jobs.
    if (const auto [at, added] = folders.emplace(key, i); !added) {
      throw BadBatchFile(path + ": " + JobName(at->second) + " and " + JobName(i) +
                         " write into the same folder " + batch_job.label);
    }
    // Must stay last, since request refers into the moved job.
    jobs.push_back(std::move(batch_job));
  }
  return jobs;
}

}  // namespace velmora::cli
