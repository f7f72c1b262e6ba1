#pragma once
// Waits for files to change: written, replaced (saved through a new file
// and a rename, as many editors and paint programs do), created or removed.
// Linux only (inotify); elsewhere the constructor throws Failure saying so.
#include <chrono>
#include <string>
#include <vector>

namespace velmora {

class FileWatch {
 public:
  // Watches `files` (their folders must exist). Throws Failure.
  explicit FileWatch(const std::vector<std::string>& files);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Blocks until one of the files changes and then no change comes for
  // `settle`: a file still being written is waited out, and a burst of
  // changes counts once. Returns the paths (as given) that changed.
  std::vector<std::string> WaitForChange(std::chrono::milliseconds settle);

 private:
  struct Watched;
  int fd_ = -1;
  std::vector<Watched>* watched_ = nullptr;
};

}  // namespace velmora
