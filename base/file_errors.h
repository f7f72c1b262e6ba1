#pragma once
// The texts shown when a file cannot be opened, created or written.
#include <string>

namespace velmora {

inline const std::string kWriteFailureText = "ストリームへの書き込みエラー";

// The absolute form of a path, without resolving links ("a/b" -> "/cwd/a/b").
std::string AbsolutePath(const std::string& path);

// The system's error numbers `err` below are errno values, or on Windows the
// codes GetLastError returns.

// The system's reason for error `err`, with trailing spaces, control
// characters and full stops removed.
std::string SystemReason(int err);

// "ファイル <full path> は開けません。 <reason> "
std::string OpenFailureText(const std::string& path, int err);

// "ファイル "<full path>" を作成できません。<reason>"
std::string CreateFailureText(const std::string& path, int err);

}  // namespace velmora
