#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "base/failure.h"
#include "base/file_errors.h"

namespace velmora {
namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
std::size_t g_write_budget = kNoLimit;

// The permissions the new file gets: those of the file it replaces, or what
// a newly created file gets under the current umask.
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A symbolic link is replaced through: the file it points to gets the new
// content and the link stays.
std::string ResolveLinks(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(path);
  if (!std::filesystem::is_symlink(p, ec)) return path;
  const auto target = std::filesystem::weakly_canonical(p, ec);
  return ec ? path : target.string();
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  const std::filesystem::path target(ResolveLinks(path));
  // A folder in the target's place cannot be replaced by a file.
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) {
    throw Failure(CreateFailureText(path, EISDIR));
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = mkstemp(buffer.data());
  if (fd_ < 0) throw Failure(CreateFailureText(path, errno));
  temp_path_ = buffer.data();
  fchmod(fd_, ModeFor(target.string()));
  real_path_ = target.string();
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() noexcept {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

void AtomicFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    std::size_t chunk = size;
    if (g_write_budget != kNoLimit) {
      if (g_write_budget == 0) {
        Discard();
        throw Failure(kWriteFailureText);
      }
      chunk = std::min(chunk, g_write_budget);
    }
    const ssize_t written = ::write(fd_, bytes, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      Discard();
      throw Failure(kWriteFailureText);
    }
    if (g_write_budget != kNoLimit) g_write_budget -= static_cast<std::size_t>(written);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void AtomicFile::Commit() {
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    fd_ = -1;
    Discard();
    throw Failure(kWriteFailureText);
  }
  fd_ = -1;
  if (std::rename(temp_path_.c_str(), real_path_.c_str()) != 0) {
    const int err = errno;
    Discard();
    throw Failure(CreateFailureText(path_, err));
  }
  temp_path_.clear();
}

AtomicFile::WriteLimitForTesting::WriteLimitForTesting(std::size_t bytes) {
  g_write_budget = bytes;
}
AtomicFile::WriteLimitForTesting::~WriteLimitForTesting() { g_write_budget = kNoLimit; }

void WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFile file(path);
  file.Write(data, size);
  file.Commit();
}

}  // namespace velmora
