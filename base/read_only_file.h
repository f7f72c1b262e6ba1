#pragma once
// A file opened for reading for the length of one read, closed however the
// read ends. Every failure, opening or reading, carries the open-failure text
// with the system's reason.
#include <cstddef>
#include <string>

namespace velmora {

class ReadOnlyFile {
 public:
  // Throws Failure(OpenFailureText) when the file cannot be opened or is a folder.
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Reads up to `size` bytes into `buffer`; 0 at the end of the file.
  std::size_t ReadSome(void* buffer, std::size_t size);
  // Goes back to the first byte, for a second reading. Throws as ReadSome
  // does where the file cannot (a pipe).
  void Rewind();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace velmora
