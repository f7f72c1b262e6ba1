#include "base/file_errors.h"

#include <cstring>
#include <filesystem>

namespace velmora {

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return path;
  return abs.lexically_normal().string();
}

std::string SystemReason(int err) {
  std::string reason = std::strerror(err);
  while (!reason.empty()) {
    const unsigned char last = static_cast<unsigned char>(reason.back());
    if (last <= 32 || last == '.' || last == 127) {
      reason.pop_back();
    } else {
      break;
    }
  }
  return reason;
}

std::string OpenFailureText(const std::string& path, int err) {
  return "ファイル " + AbsolutePath(path) + " は開けません。 " + SystemReason(err) + " ";
}

std::string CreateFailureText(const std::string& path, int err) {
  return "ファイル \"" + AbsolutePath(path) + "\" を作成できません。" + SystemReason(err);
}

}  // namespace velmora
