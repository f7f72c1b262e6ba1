#include "core/scenario_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "imaging/atomic_file.h"
#include "imaging/failure.h"
#include "imaging/file_errors.h"

namespace velmora {
namespace {

// Reads every byte of the file. A file that opens but cannot be read (a
// folder, an I/O error) is reported like one that cannot be opened, with the
// system's reason for the failed read.
std::string ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(OpenFailureText(path, errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      const int err = errno;
      ::close(fd);
      throw Failure(OpenFailureText(path, err));
    }
  }
  ::close(fd);
  return bytes;
}

// Every CR LF stays; every other CR and every other LF becomes CR LF.
std::string MakeBreaksCrLf(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

std::string LoadScenarioFile(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  // Nothing behind a zero byte is loaded; a byte-order mark is ordinary text.
  const std::string_view text(bytes.data(), std::min(bytes.find('\0'), bytes.size()));
  return MakeBreaksCrLf(text);
}

void SaveScenarioFile(const std::string& path, const std::string& text) {
  WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace velmora
