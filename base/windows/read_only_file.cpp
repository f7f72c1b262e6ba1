#include "base/read_only_file.h"

#include "base/failure.h"
#include "base/file_errors.h"
#include "base/windows/file_handle.h"
#include "base/windows/wide_text.h"

namespace velmora {

// Opened through the wide API, so that any name the user can type opens;
// others may read and write it meanwhile, as on Linux.
ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
  const HANDLE handle = CreateFileW(windows::WideOf(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  // A folder is not opened without FILE_FLAG_BACKUP_SEMANTICS: the system
  // refuses it with its own reason (access denied).
  if (handle == INVALID_HANDLE_VALUE) throw Failure(OpenFailureText(path, GetLastError()));
  fd_ = windows::DescriptorOf(handle);
  if (fd_ < 0) throw Failure(OpenFailureText(path, ERROR_TOO_MANY_OPEN_FILES));
}

ReadOnlyFile::~ReadOnlyFile() { windows::CloseDescriptor(fd_); }

std::size_t ReadOnlyFile::ReadSome(void* buffer, std::size_t size) {
  // ReadFile takes at most 4 GiB - 1 at a time.
  const DWORD asked = size > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(windows::HandleOf(fd_), buffer, asked, &got, nullptr)) {
    const DWORD err = GetLastError();
    // The writing end of a pipe closed: the end of the input.
    if (err == ERROR_BROKEN_PIPE) return 0;
    throw Failure(OpenFailureText(path_, err));
  }
  return got;
}

void ReadOnlyFile::Rewind() {
  const HANDLE handle = windows::HandleOf(fd_);
  if (GetFileType(handle) != FILE_TYPE_DISK) throw Failure(OpenFailureText(path_, ERROR_SEEK));
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
    throw Failure(OpenFailureText(path_, GetLastError()));
  }
}

}  // namespace velmora
