// The system's names for paths and errors on Windows.
#include <windows.h>

#include "base/file_errors.h"
#include "base/reason_text.h"
#include "base/windows/wide_text.h"

namespace velmora {

// The system's own absolute form: the current folder of the right drive
// prefixed, "." and ".." resolved, "/" turned into "\".
std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = windows::WideOf(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return windows::Utf8Of(full);
}

// The text FormatMessageW gives for the code, in the user's language.
std::string SystemReason(int err) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "Error " + std::to_string(err);
  std::string reason = windows::Utf8Of(std::wstring_view(text, length));
  LocalFree(text);
  return TrimReason(std::move(reason));
}

}  // namespace velmora
