#include "base/folder_lock.h"

#if defined(__unix__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace velmora {
#if defined(__unix__)

// flock on the folder itself: no lock file is left among the user's files,
// and the lock goes with the process however it ends.
FolderLock::FolderLock(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // A file system without locks: written unlocked, as before.
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

#else

// Not locked on other systems yet: exports into one folder at once may mix.
FolderLock::FolderLock(const std::string&) {}
FolderLock::~FolderLock() = default;

#endif
}  // namespace velmora
