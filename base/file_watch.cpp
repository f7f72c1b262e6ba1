/*
 * Waits for named files to change, through inotify on Linux; elsewhere the constructor throws. On
 * Linux the constructor watches the files' folders and notes which names in them matter.
 * WaitForChange matches events against that table, blocks until a first match, and returns the
 * matching paths as they were given once things are quiet.
 */
#include "base/file_watch.h"

#if defined(__linux__)
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "base/failure.h"
#include "base/file_errors.h"
#else
#include "base/failure.h"
#endif

namespace velmora {
#if defined(__linux__)

// Folders are watched rather than files: a file replaced through a rename
// is a new file, which a watch on the old one would never see.
struct FileWatch::Watched {
  int descriptor = -1;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> names;  // (file name, path as given)
};

namespace {

constexpr std::uint32_t kChanges =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;

}  // namespace

FileWatch::FileWatch(const std::vector<std::string>& files) : watched_(new std::vector<Watched>) {
  // Without IN_NONBLOCK the read loop in WaitForChange would hang after the last waiting event.
  fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd_ < 0) {
    delete watched_;
    throw Failure("cannot watch files for changes: " + SystemReason(errno));
  }
  // The destructor does not run for a constructor that throws, so the catch below releases the
  // descriptor and the table.
  try {
    for (const std::string& file : files) {
      // A bare name such as "a.txt" has no folder part to watch until it is made absolute.
      const std::filesystem::path path = std::filesystem::absolute(file);
      const std::string folder = path.parent_path().string();
      auto at = std::find_if(watched_->begin(), watched_->end(),
                             [&](const Watched& w) { return w.folder == folder; });
      if (at == watched_->end()) {
        const int descriptor = inotify_add_watch(fd_, folder.c_str(), kChanges);
        // Only the folder has to exist; a file that is not there yet is reported when it appears.
        if (descriptor < 0) throw Failure(OpenFailureText(folder, errno));
        watched_->push_back({descriptor, folder, {}});
        at = watched_->end() - 1;
      }
      at->names.emplace_back(path.filename().string(), file);
    }
  } catch (...) {
    ::close(fd_);
    delete watched_;
    throw;
  }
}

FileWatch::~FileWatch() {
  ::close(fd_);
  delete watched_;
}

std::vector<std::string> FileWatch::WaitForChange(std::chrono::milliseconds settle) {
  std::set<std::string> changed;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    pollfd ready{fd_, POLLIN, 0};
    // Before any change: no deadline. After one: quiet for `settle` ends it.
    const int timeout = changed.empty() ? -1 : static_cast<int>(settle.count());
    // An event for an unlisted file in a watched folder also ends this wait, and so starts the
    // quiet time again.
    const int polled = poll(&ready, 1, timeout);
    if (polled < 0) {
      if (errno == EINTR) continue;
      throw Failure("cannot watch files for changes: " + SystemReason(errno));
    }
    if (polled == 0) break;  // settled
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      // Usually means that the queue is empty; the outer loop then goes back to poll.
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Events vary in length: a 16-byte header followed by 16 bytes of name puts the next one
        // 32 bytes on. Advancing here keeps the `continue` below from looping on the same event.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // An event about the folder itself carries no name.
        if (event->len == 0) continue;
        for (const Watched& w : *watched_) {
          // The search goes on past a match, because two spellings of one folder are separate
          // entries to which inotify gives the same descriptor.
          if (w.descriptor != event->wd) continue;
          for (const auto& [name, given] : w.names) {
            if (name == event->name) changed.insert(given);
          }
        }
      }
    }
  }
  // The set has dropped repeats, so each path appears once, in sorted order.
  return {changed.begin(), changed.end()};
}

#else

// No watching of files here yet: --watch says so instead of exporting once.
struct FileWatch::Watched {};

FileWatch::FileWatch(const std::vector<std::string>&) {
  throw Failure("watching files for changes is not available on this system");
}
FileWatch::~FileWatch() = default;
// Cannot be reached, since no object survives the constructor above.
std::vector<std::string> FileWatch::WaitForChange(std::chrono::milliseconds) { return {}; }

#endif
}  // namespace velmora
