#pragma once
// Joining the program's UTF-8 paths, the same on every system.
#include <filesystem>
#include <string>

namespace velmora {

// `name` inside `folder` ("out" + "dance.png" -> "out/dance.png"; on Windows
// "out\dance.png"). Both are UTF-8, whatever the system's code page.
std::string PathInFolder(const std::string& folder, const std::string& name);

// A UTF-8 path for std::filesystem, which reads a plain string in the
// system's code page on Windows but UTF-8 from char8_t everywhere.
std::filesystem::path FileSystemPath(const std::string& utf8);

// The path as UTF-8 text, the inverse of FileSystemPath.
std::string Utf8Text(const std::filesystem::path& path);

}  // namespace velmora
