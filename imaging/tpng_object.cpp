#include "imaging/tpng_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "imaging/failure.h"
#include "imaging/file_errors.h"
#include "imaging/png_decoder.h"
#include "imaging/png_messages.h"

namespace velmora {

namespace {

// Closes a file descriptor when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The whole content of an open file. Throws the open failure text when it
// cannot be read.
std::vector<std::uint8_t> ReadWhole(int fd, const std::string& path, std::size_t size_hint) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(size_hint);
  } catch (const std::bad_alloc&) {
    throw Failure(png_messages::kOutOfMemory);
  }
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since its size was taken: read on in steps.
      try {
        bytes.resize(CheckedAdd(bytes.size(), 65536));
      } catch (const std::bad_alloc&) {
        throw Failure(png_messages::kOutOfMemory);
      }
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(OpenFailureText(path, errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

void TPNGObject::CreateEmptyImage() {
  // The compression level is a setting of the component, not of its picture.
  const int level = picture_.compression_level;
  picture_ = Picture{};
  picture_.gamma = IdentityGamma();
  picture_.compression_level = level;
}

void TPNGObject::LoadPngFile(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw Failure(OpenFailureText(path, errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw Failure(OpenFailureText(path, errno));
  if (S_ISDIR(info.st_mode)) throw Failure(OpenFailureText(path, EISDIR));

  CreateEmptyImage();
  const std::size_t size_hint = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
  // One byte more than the size, so that the end of the file is seen without regrowing.
  const std::vector<std::uint8_t> bytes = ReadWhole(file.get(), path, CheckedAdd(size_hint, 1));
  try {
    DecodePng(bytes, picture_);
  } catch (const std::bad_alloc&) {
    throw Failure(png_messages::kOutOfMemory);
  }
}

std::uint8_t* TPNGObject::ColourRow(std::int32_t r) {
  if (!picture_.has_header) throw Failure(png_messages::kNoValidHeader);
  return picture_.colour.data() +
         static_cast<std::ptrdiff_t>(r) * static_cast<std::ptrdiff_t>(picture_.colour_stride);
}

const std::uint8_t* TPNGObject::ColourRow(std::int32_t r) const {
  return const_cast<TPNGObject*>(this)->ColourRow(r);
}

std::uint8_t* TPNGObject::AlphaRow(std::int32_t r) {
  if (!picture_.has_header) throw Failure(png_messages::kNoValidHeader);
  if (!picture_.HasAlphaRows()) return nullptr;
  return picture_.alpha.data() + static_cast<std::ptrdiff_t>(r) * picture_.width;
}

const std::uint8_t* TPNGObject::AlphaRow(std::int32_t r) const {
  return const_cast<TPNGObject*>(this)->AlphaRow(r);
}

}  // namespace velmora
