#include "base/file_paths.h"

#include <filesystem>

namespace velmora {
namespace {

// std::filesystem reads a plain string in the system's code page on Windows,
// but UTF-8 from char8_t everywhere.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::string PathInFolder(const std::string& folder, const std::string& name) {
  const std::u8string joined = (PathOf(folder) / PathOf(name)).u8string();
  return std::string(joined.begin(), joined.end());
}

}  // namespace velmora
