#include "core/scenario_file.h"

#include <string_view>

#include "base/atomic_file.h"
#include "base/failure.h"
#include "base/read_only_file.h"
#include "core/scenario_lines.h"

namespace velmora {
namespace {

// Reads the file's bytes up to its first zero byte, which ends the text; so a
// device that never ends, such as /dev/zero, is read only that far. A file
// that opens but cannot be read (a folder, an I/O error) is reported like one
// that cannot be opened, with the system's reason for the failed read.
std::string ReadTextOfFile(const std::string& path) {
  ReadOnlyFile file(path);
  std::string bytes;
  char buffer[65536];
  while (const std::size_t got = file.ReadSome(buffer, sizeof buffer)) {
    const std::string_view chunk(buffer, got);
    const std::size_t zero = chunk.find('\0');
    bytes.append(chunk.substr(0, zero));
    if (zero != std::string_view::npos) break;
  }
  return bytes;
}

// Every CR LF stays; every other CR and every other LF becomes CR LF.
std::string MakeBreaksCrLf(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += kLineBreak;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += kLineBreak;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

std::string LoadScenarioFile(const std::string& path) {
  // A byte-order mark is ordinary text.
  return MakeBreaksCrLf(ReadTextOfFile(path));
}

void SaveScenarioFile(const std::string& path, const std::string& text,
                      const FileWriteOptions& writing) {
  WriteFileAtomically(path, text.data(), text.size(), writing);
}

}  // namespace velmora
