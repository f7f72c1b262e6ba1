#pragma once
// Holds a folder for one writer at a time: two processes (or threads) that
// each lock the same folder run their writes one after the other. The lock
// is advisory: it keeps out only those that take it too.
#include <string>

namespace velmora {

class FolderLock {
 public:
  // Waits until the folder is free. A folder that cannot be opened is not
  // locked: whatever is written into it next reports why.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Whether the lock is held (false where the folder could not be opened).
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace velmora
