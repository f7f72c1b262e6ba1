#include "base/file_paths.h"

#include <filesystem>

namespace velmora {
std::filesystem::path FileSystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  const std::u8string joined = (FileSystemPath(folder) / FileSystemPath(name)).u8string();
  return std::string(joined.begin(), joined.end());
}

}  // namespace velmora
