#pragma once
// Writes a file so that it is replaced whole or not at all: the bytes go to a
// temporary file in the target's folder, which is renamed over the target on
// Commit. A failure, or destruction before Commit, removes the temporary file
// and leaves any earlier file untouched.
#include <cstddef>
#include <string>

namespace velmora {

class AtomicFile {
 public:
  // Creates the temporary file. Throws Failure(CreateFailureText(path)).
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Throws Failure(kWriteFailureText) when not every byte can be written.
  void Write(const void* data, std::size_t size);
  // Flushes and renames over the target. A write failure at the flush throws
  // the write-failure text; a failing rename throws the create-failure text.
  void Commit();

  // Test seam: while set, writes fail with ENOSPC once this many bytes have
  // been written to any AtomicFile (simulates a full disk). Cleared by the guard.
  class WriteLimitForTesting {
   public:
    explicit WriteLimitForTesting(std::size_t bytes);
    ~WriteLimitForTesting();
    WriteLimitForTesting(const WriteLimitForTesting&) = delete;
    WriteLimitForTesting& operator=(const WriteLimitForTesting&) = delete;
  };

 private:
  void Discard() noexcept;

  std::string path_;       // as given: named in failure texts
  std::string real_path_;  // the file replaced (links resolved)
  std::string temp_path_;
  int fd_ = -1;
};

// Writes `size` bytes as the whole new content of `path` through AtomicFile.
void WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace velmora
