#include "base/atomic_file.h"

#include <algorithm>
#include <limits>
#include <random>
#include <utility>

#include "base/failure.h"
#include "base/file_errors.h"
#include "base/temporary_files.h"
#include "base/windows/file_handle.h"
#include "base/windows/wide_text.h"

namespace velmora {
namespace {

constexpr int kMostNameTries = 100;

bool Sync(HANDLE handle, const FileWriteOptions& options) {
  if (options.flush) return options.flush();
  return FlushFileBuffers(handle) != 0;
}

// ".<name>.<six letters or digits>" beside the target; the folder part is
// kept as given, with either separator.
std::string TemporaryName(const std::string& target) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[pick(random)];
  const std::size_t slash = target.find_last_of("/\\:");
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name_at) + "." + target.substr(name_at) + "." + suffix;
}

}  // namespace

// Links are not followed on Windows: ReplaceFileW and MoveFileExW replace
// the file a path names, and symbolic links there need a privilege to make.
AtomicFile::AtomicFile(const std::string& path, FileWriteOptions options)
    : options_(std::move(options)), path_(path), target_(path) {
  const std::wstring wide = windows::WideOf(target_);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) {
      throw Failure(CreateFailureText(path, err));
    }
    CreateTemporaryFile();
    return;
  }
  // A folder, or a file marked read-only, is refused as the system refuses
  // writing to it; the read-only mark binds administrators too.
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    throw Failure(CreateFailureText(path, ERROR_ACCESS_DENIED));
  }
  // Whether the user may write the file is the system's own answer: open it
  // for writing, without truncating it, sharing it with whoever has it open.
  const HANDLE probe = CreateFileW(wide.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) throw Failure(CreateFailureText(path, GetLastError()));
  const bool on_disk = GetFileType(probe) == FILE_TYPE_DISK;
  CloseHandle(probe);
  if (!on_disk) {
    OpenInPlace();
    return;
  }
  has_earlier_ = true;
  CreateTemporaryFile();
}

AtomicFile::~AtomicFile() { Discard(); }

// A device (NUL, a serial port) is written as it is: it cannot be replaced.
void AtomicFile::OpenInPlace() {
  const HANDLE handle = CreateFileW(windows::WideOf(target_).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw Failure(CreateFailureText(path_, GetLastError()));
  fd_ = windows::DescriptorOf(handle);
  if (fd_ < 0) throw Failure(CreateFailureText(path_, ERROR_TOO_MANY_OPEN_FILES));
}

// Made anew (never an existing file of that name). FILE_SHARE_DELETE lets
// the console handler delete it while it is still open here.
void AtomicFile::CreateTemporaryFile() {
  for (int tries = 0; tries < kMostNameTries; ++tries) {
    const std::string name = TemporaryName(target_);
    // Registered first, so an interrupt that comes while it is created removes it.
    const int place = RegisterTemporaryFile(name);
    const HANDLE handle =
        CreateFileW(windows::WideOf(name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      fd_ = windows::DescriptorOf(handle);
      temp_path_ = name;
      temp_place_ = place;
      if (fd_ < 0) {
        Discard();
        throw Failure(CreateFailureText(path_, ERROR_TOO_MANY_OPEN_FILES));
      }
      return;
    }
    const DWORD err = GetLastError();
    ForgetTemporaryFile(place);
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
      throw Failure(CreateFailureText(path_, err));
    }
  }
  throw Failure(CreateFailureText(path_, ERROR_FILE_EXISTS));
}

void AtomicFile::Discard() noexcept {
  if (fd_ >= 0) {
    windows::CloseDescriptor(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    DeleteFileW(windows::WideOf(temp_path_).c_str());
    ForgetTemporaryFile(temp_place_);
    temp_path_.clear();
    temp_place_ = -1;
  }
}

void AtomicFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // WriteFile takes at most 4 GiB - 1 at a time.
    std::size_t chunk = std::min<std::size_t>(size, 0x7fffffff);
    if (options_.room) {
      if (*options_.room == 0) {
        Discard();
        throw Failure(kWriteFailureText);
      }
      chunk = std::min(chunk, *options_.room);
    }
    DWORD written = 0;
    if (!WriteFile(windows::HandleOf(fd_), bytes, static_cast<DWORD>(chunk), &written, nullptr) ||
        written == 0) {
      Discard();
      throw Failure(kWriteFailureText);
    }
    if (options_.room) *options_.room -= written;
    bytes += written;
    size -= written;
  }
}

void AtomicFile::Commit() {
  Finish();
  Publish();
}

void AtomicFile::Finish() {
  if (finished_) return;
  if (temp_path_.empty()) {
    const bool closed = windows::CloseDescriptor(fd_);
    fd_ = -1;
    if (!closed) throw Failure(kWriteFailureText);
    finished_ = true;
    return;
  }
  // On the disk before it takes the target's name, so that a crash leaves
  // the earlier file or the whole new one.
  const bool synced = Sync(windows::HandleOf(fd_), options_);
  const bool closed = windows::CloseDescriptor(fd_);
  fd_ = -1;
  if (!synced || !closed) {
    Discard();
    throw Failure(kWriteFailureText);
  }
  finished_ = true;
}

void AtomicFile::Publish() {
  if (temp_path_.empty()) return;  // written in place, or published already
  const std::wstring temp = windows::WideOf(temp_path_);
  const std::wstring target = windows::WideOf(target_);
  // ReplaceFileW keeps the earlier file's attributes, security and creation
  // time, as the Linux build keeps its mode and owner. Where the earlier file
  // went meanwhile, the new one is moved into its place.
  bool replaced = has_earlier_ && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  DWORD err = replaced ? ERROR_SUCCESS : GetLastError();
  if (!replaced && (!has_earlier_ || err == ERROR_FILE_NOT_FOUND)) {
    replaced = MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) err = GetLastError();
  }
  if (!replaced) {
    Discard();
    throw Failure(CreateFailureText(path_, err));
  }
  ForgetTemporaryFile(temp_place_);
  temp_path_.clear();
  temp_place_ = -1;
}

void WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         const FileWriteOptions& options) {
  AtomicFile file(path, options);
  file.Write(data, size);
  file.Commit();
}

}  // namespace velmora
