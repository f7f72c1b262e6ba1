#pragma once
// Writes a file so that it is replaced whole or not at all: the bytes go to a
// temporary file in the target's folder, which is renamed over the target on
// Commit. A failure, or destruction before Commit, removes the temporary file
// and leaves any earlier file untouched.
//
// What stood there is never destroyed by the replacement: links are followed
// to the file they name (created if it does not exist yet); a regular file
// the user may not write is refused as the system refuses it; and something
// that is not a regular file (a device, a FIFO) is written in place, as a
// plain open-and-write would.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace velmora {

class AtomicFile {
 public:
  // Creates the temporary file (or opens a non-regular target). Throws
  // Failure(CreateFailureText(path)).
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Throws Failure(kWriteFailureText) when not every byte can be written.
  void Write(const void* data, std::size_t size);
  // Flushes and renames over the target, giving the new file the earlier
  // one's mode (and owner, where the system allows). A write failure at the
  // flush throws the write-failure text; a failing rename throws the
  // create-failure text.
  void Commit();

  // Commit in two steps, so that several files can be written whole before
  // any of them replaces its target: Finish flushes and closes the
  // temporary file (the write-failure text when that fails), Publish renames
  // it over the target (the create-failure text). Publish needs Finish.
  void Finish();
  void Publish();

  // Test seam: while set, writes fail with ENOSPC once this many bytes have
  // been written to any AtomicFile (simulates a full disk). Cleared by the guard.
  class WriteLimitForTesting {
   public:
    explicit WriteLimitForTesting(std::size_t bytes);
    ~WriteLimitForTesting();
    WriteLimitForTesting(const WriteLimitForTesting&) = delete;
    WriteLimitForTesting& operator=(const WriteLimitForTesting&) = delete;
  };

  // Test seam: while set, the flush before the rename fails (as fsync does
  // on an I/O error). Cleared by the guard.
  class SyncFailureForTesting {
   public:
    SyncFailureForTesting();
    ~SyncFailureForTesting();
    SyncFailureForTesting(const SyncFailureForTesting&) = delete;
    SyncFailureForTesting& operator=(const SyncFailureForTesting&) = delete;
  };

 private:
  void OpenInPlace();
  void CreateTemporaryFile();
  void Discard() noexcept;

  std::string path_;       // as given: named in failure texts
  std::string target_;     // the file written (links followed)
  std::string temp_path_;  // empty when written in place
  int temp_place_ = -1;    // in the table of temporary files
  int fd_ = -1;            // on Windows, a C runtime descriptor over the file's handle
  bool finished_ = false;
  // What the new file takes over at Commit (on Windows, ReplaceFileW keeps
  // the earlier file's attributes and security itself).
  bool has_earlier_ = false;
#ifndef _WIN32
  mode_t mode_ = 0;
  uid_t earlier_owner_ = 0;
  gid_t earlier_group_ = 0;
#endif
};

// Writes `size` bytes as the whole new content of `path` through AtomicFile.
void WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace velmora
