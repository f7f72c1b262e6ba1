/*
 * Converts UTF-8 text to filesystem paths and back by way of char8_t strings, and joins two such
 * paths.
 */
#include "base/file_paths.h"

#include <filesystem>

namespace velmora {
std::filesystem::path FileSystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  // An absolute name replaces the folder: "out" and "/a.png" give "/a.png".
  return Utf8Text(FileSystemPath(folder) / FileSystemPath(name));
}

}  // namespace velmora
