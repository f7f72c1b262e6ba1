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
// plain open-and-write would, except that a FIFO nobody reads is refused
// rather than waited on.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace velmora {

// How the bytes reach the disk. The defaults are the system's own; a caller
// can put a disk of less room, or one whose flush fails, in its place.
struct FileWriteOptions {
  // Bytes that can still be written before writes fail as on a full disk,
  // counted down by every file written with these options. Not owned; null:
  // as much as the disk takes.
  std::size_t* room = nullptr;
  // Stands in for flushing the written bytes to the disk before the rename;
  // returns whether the flush succeeded. Empty: the system's flush.
  std::function<bool()> flush;
};

class AtomicFile {
 public:
  // Creates the temporary file (or opens a non-regular target). Throws
  // Failure(CreateFailureText(path)).
  explicit AtomicFile(const std::string& path, FileWriteOptions options = {});
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Throws Failure(kWriteFailureText) when not every byte can be written
  // (a full disk, a pipe whose reader has gone).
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

 private:
  void OpenInPlace();
  void OpenFolder();
  void CreateTemporaryFile();
  bool Flush();
  void Discard() noexcept;

  FileWriteOptions options_;
  std::string path_;     // as given: named in failure texts
  std::string target_;   // the file written (links followed)
  int temp_place_ = -1;  // in the table of temporary files
  int fd_ = -1;          // on Windows, a C runtime descriptor over the file's handle
  bool finished_ = false;
  // What the new file takes over at Commit (on Windows, ReplaceFileW keeps
  // the earlier file's attributes and security itself).
  bool has_earlier_ = false;
#ifdef _WIN32
  std::string temp_path_;  // empty when written in place
#else
  std::string name_;       // the target's own name, in its folder
  int folder_fd_ = -1;     // the target's folder; temporary files are named from it
  std::string temp_name_;  // in the folder; empty when written in place
  mode_t mode_ = 0;
  uid_t earlier_owner_ = 0;
  gid_t earlier_group_ = 0;
#endif
};

// Writes `size` bytes as the whole new content of `path` through AtomicFile.
void WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         const FileWriteOptions& options = {});

}  // namespace velmora
