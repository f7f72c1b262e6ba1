// The system's names for paths and errors on a POSIX system.
#include <cstring>
#include <filesystem>

#include "base/file_errors.h"
#include "base/reason_text.h"

namespace velmora {

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return path;
  return abs.lexically_normal().string();
}

std::string SystemReason(int err) { return TrimReason(std::strerror(err)); }

}  // namespace velmora
