#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <random>
#include <utility>

#include "base/failure.h"
#include "base/file_errors.h"
#include "base/temporary_files.h"

namespace velmora {
namespace {

// As many links in a row as the system itself follows.
constexpr int kMostLinks = 40;
constexpr int kMostNameTries = 100;

// What a newly created file gets under the current umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file `path` finally names: a link is followed to what it points to,
// whether or not that exists yet, so the link itself is never replaced.
std::string FollowLinks(const std::string& path) {
  std::filesystem::path at(path);
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(at, ec)) return at.string();
    const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
    if (ec) throw Failure(CreateFailureText(path, ec.value()));
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  throw Failure(CreateFailureText(path, ELOOP));
}

std::string RandomLetters(int count) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (int i = 0; i < count; ++i) letters += kLetters[pick(random)];
  return letters;
}

// ".<name>.<six letters or digits>", named from the target's folder; where
// that would be longer than a file name may be, ".<six>.tmp", so that every
// target that can be created can also be replaced.
std::string TemporaryName(const std::string& name) {
  const std::string suffix = RandomLetters(6);
  const std::string beside = "." + name + "." + suffix;
  if (beside.size() <= NAME_MAX) return beside;
  return "." + suffix + ".tmp";
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path, FileWriteOptions options)
    : options_(std::move(options)), path_(path), target_(FollowLinks(path)) {
  struct stat earlier {};
  if (stat(target_.c_str(), &earlier) != 0) {
    mode_ = NewFileMode();
    CreateTemporaryFile();
    return;
  }
  // A folder in the target's place cannot be replaced by a file.
  if (S_ISDIR(earlier.st_mode)) throw Failure(CreateFailureText(path, EISDIR));
  if (!S_ISREG(earlier.st_mode)) {
    OpenInPlace();
    return;
  }
  // Whether the user may write the file is the system's own answer (root may
  // write a read-only file): open it for writing, without truncating it.
  const int probe = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (probe < 0) throw Failure(CreateFailureText(path, errno));
  ::close(probe);
  mode_ = earlier.st_mode & 07777;
  has_earlier_ = true;
  earlier_owner_ = earlier.st_uid;
  earlier_group_ = earlier.st_gid;
  CreateTemporaryFile();
}

AtomicFile::~AtomicFile() { Discard(); }

// A device or a FIFO is written as it is: replacing it would destroy it.
// Opened without waiting, so that a FIFO nobody reads is refused with the
// system's reason instead of holding the program forever; the writes that
// follow wait as usual.
void AtomicFile::OpenInPlace() {
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
               0666);
  if (fd_ < 0) throw Failure(CreateFailureText(path_, errno));
  const int flags = fcntl(fd_, F_GETFL);
  if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    Discard();
    throw Failure(CreateFailureText(path_, err));
  }
}

// The temporary file is named from the target's folder, so its name alone
// has to fit: a target whose full path is near the system's limit is
// replaced as well as any other.
void AtomicFile::OpenFolder() {
  const std::filesystem::path target(target_);
  name_ = target.filename().string();
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  folder_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) throw Failure(CreateFailureText(path_, errno));
}

// Made anew (never an existing file of that name) and readable by the owner
// alone until Commit gives it the target's mode.
void AtomicFile::CreateTemporaryFile() {
  OpenFolder();
  for (int tries = 0; tries < kMostNameTries; ++tries) {
    const std::string name = TemporaryName(name_);
    // Registered first, so a signal that comes while it is created removes it.
    const int place = RegisterTemporaryFile(folder_fd_, name);
    fd_ = ::openat(folder_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                   0600);
    if (fd_ >= 0) {
      temp_name_ = name;
      temp_place_ = place;
      return;
    }
    const int err = errno;
    ForgetTemporaryFile(place);
    if (err != EEXIST) {
      Discard();
      throw Failure(CreateFailureText(path_, err));
    }
  }
  Discard();
  throw Failure(CreateFailureText(path_, EEXIST));
}

void AtomicFile::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_name_.empty()) {
    unlinkat(folder_fd_, temp_name_.c_str(), 0);
    ForgetTemporaryFile(temp_place_);
    temp_name_.clear();
    temp_place_ = -1;
  }
  if (folder_fd_ >= 0) {
    ::close(folder_fd_);
    folder_fd_ = -1;
  }
}

bool AtomicFile::Flush() {
  if (options_.flush) return options_.flush();
  return fsync(fd_) == 0;
}

void AtomicFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    std::size_t chunk = size;
    if (options_.room) {
      if (*options_.room == 0) {
        Discard();
        throw Failure(kWriteFailureText);
      }
      chunk = std::min(chunk, *options_.room);
    }
    const ssize_t written = ::write(fd_, bytes, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      Discard();
      throw Failure(kWriteFailureText);
    }
    if (options_.room) *options_.room -= static_cast<std::size_t>(written);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void AtomicFile::Commit() {
  Finish();
  Publish();
}

void AtomicFile::Finish() {
  if (finished_) return;
  if (temp_name_.empty()) {
    // Written in place: a device or a FIFO has nothing to flush to a disk.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) throw Failure(kWriteFailureText);
    finished_ = true;
    return;
  }
  // The earlier file's owner stays where the system allows it (root replacing
  // a user's file); otherwise the new file is the writer's, as a new file is.
  if (has_earlier_ && (earlier_owner_ != geteuid() || earlier_group_ != getegid())) {
    [[maybe_unused]] const int kept = fchown(fd_, earlier_owner_, earlier_group_);
  }
  // A file system without Unix permissions refuses; its files keep the
  // mode it gives them all.
  [[maybe_unused]] const int moded = fchmod(fd_, mode_);
  const bool synced = Flush();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed) {
    Discard();
    throw Failure(kWriteFailureText);
  }
  finished_ = true;
}

void AtomicFile::Publish() {
  if (temp_name_.empty()) return;  // written in place, or published already
  if (renameat(folder_fd_, temp_name_.c_str(), folder_fd_, name_.c_str()) != 0) {
    const int err = errno;
    Discard();
    throw Failure(CreateFailureText(path_, err));
  }
  ForgetTemporaryFile(temp_place_);
  temp_name_.clear();
  temp_place_ = -1;
  Discard();
}

void WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         const FileWriteOptions& options) {
  AtomicFile file(path, options);
  file.Write(data, size);
  file.Commit();
}

}  // namespace velmora
