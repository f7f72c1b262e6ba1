#include "base/file_errors.h"

namespace velmora {

// AbsolutePath and SystemReason ask the system: posix/ and windows/ each
// have theirs.

std::string OpenFailureText(const std::string& path, int err) {
  return "ファイル " + AbsolutePath(path) + " は開けません。 " + SystemReason(err) + " ";
}

std::string CreateFailureText(const std::string& path, int err) {
  return "ファイル \"" + AbsolutePath(path) + "\" を作成できません。" + SystemReason(err);
}

}  // namespace velmora
