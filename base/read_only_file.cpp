/*
 * Holds one POSIX descriptor: the constructor opens it and turns folders away, ReadSome and Rewind
 * share its file position, and the destructor closes it.
 */
#include "base/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "base/file_errors.h"

namespace velmora {

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw Failure(OpenFailureText(path, errno));
  struct stat info {};
  int err = 0;
  if (::fstat(fd_, &info) != 0) {
    err = errno;
  } else if (S_ISDIR(info.st_mode)) {
    err = EISDIR;
  }
  // No destructor runs for an object whose constructor throws, so the descriptor is closed here;
  // the reason is already in err, since close may change errno.
  if (err != 0) {
    ::close(fd_);
    throw Failure(OpenFailureText(path, err));
  }
}

ReadOnlyFile::~ReadOnlyFile() { ::close(fd_); }

std::size_t ReadOnlyFile::ReadSome(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A signal that arrives before any byte is read gives EINTR, and the loop asks again.
    if (errno != EINTR) throw Failure(OpenFailureText(path_, errno));
  }
}

void ReadOnlyFile::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw Failure(OpenFailureText(path_, errno));
}

}  // namespace velmora
