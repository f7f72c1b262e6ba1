#include "base/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/broken_pipes.h"
#include "base/failure.h"
#include "base/file_errors.h"
#include "base/temporary_files.h"
#include "tests/support/child_run.h"
#include "tests/support/disk_options.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using testing::FailureTextOf;
using testing::ListFolder;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

void Save(const std::string& path, const std::string& text) {
  WriteFileAtomically(path, text.data(), text.size());
}

// The text of the failure a save ends with, or "(saved)".
std::string SaveOutcome(const std::string& path, const std::string& text) {
  try {
    Save(path, text);
  } catch (const Failure& failure) {
    return failure.Text();
  }
  return "(saved)";
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

constexpr uid_t kNobody = 65534;
// How a child that cannot drop root's privileges (a user namespace that maps
// no other user) says so; the test then skips.
const std::string kNoOrdinaryUser = "cannot become nobody: ";

// Ends this (child) process's privileges: from here on it is user nobody.
void BecomeNobody() {
  if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
      setresuid(kNobody, kNobody, kNobody) != 0) {
    throw std::runtime_error(kNoOrdinaryUser + std::strerror(errno));
  }
}

// SaveOutcome in a child process that writes as nobody when the test runs as root.
std::string SaveOutcomeAsOrdinaryUser(const std::string& path, const std::string& text) {
  return testing::RunInChild([&] {
           if (geteuid() == 0) BecomeNobody();
           return SaveOutcome(path, text);
         })
      .text;
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(AtomicFile, ReplacesTheFileWholeAndKeepsItsPermissions) {
  TempDir dir;
  const auto path = dir.File("out.txt");
  WriteText(path, "a much longer earlier content");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  Save(path, "new");

  EXPECT_EQ(ReadText(path), "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, WritesThroughASymbolicLink) {
  TempDir dir;
  const auto real = dir.File("real.txt");
  const auto link = dir.File("link.txt");
  WriteText(real, "old");
  std::filesystem::create_symlink(real, link);

  Save(link, "new");

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(real), "new");
}

TEST(AtomicFile, AFailingWriteKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const auto path = dir.File("out.txt");
  WriteText(path, "earlier good content");
  std::size_t room = 4;
  EXPECT_EQ(FailureTextOf(
                [&] { WriteFileAtomically(path, "0123456789", 10, testing::DiskWithRoom(room)); }),
            kWriteFailureText);
  EXPECT_EQ(ReadText(path), "earlier good content");
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, CreateFailuresNameTheTarget) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("taken"));
  const struct {
    std::string path;
    int err;
  } cases[] = {
      {dir.File("taken"), EISDIR},
      {dir.File("missing/out.txt"), ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FailureTextOf([&] { Save(c.path, "x"); }), CreateFailureText(c.path, c.err));
  }
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"taken"});
}

// A link to a file that does not exist yet names the file to create: the
// file appears where the link points and the link stays a link.
TEST(AtomicFile, CreatesTheFileALinkNamesWhenItDoesNotExistYet) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  const struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
    std::string created;
  } cases[] = {
      {"absolute", {{"a.txt", dir.File("a-real.txt")}}, "a-real.txt"},
      {"relative, into a folder", {{"b.txt", "sub/b-real.txt"}}, "sub/b-real.txt"},
      {"a link to a link", {{"c.txt", "c-hop.txt"}, {"c-hop.txt", "c-real.txt"}}, "c-real.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& [link, to] : c.links) std::filesystem::create_symlink(to, dir.File(link));
    const std::string named = dir.File(c.links.front().first);

    Save(named, "new");

    for (const auto& [link, to] : c.links) EXPECT_TRUE(std::filesystem::is_symlink(dir.File(link)));
    EXPECT_EQ(ReadText(dir.File(c.created)), "new");
  }
  EXPECT_EQ(ListFolder(dir.path()),
            (std::vector<std::string>{"a-real.txt", "a.txt", "b.txt", "c-hop.txt", "c-real.txt",
                                      "c.txt", "sub"}));
  EXPECT_EQ(ListFolder(dir.File("sub")), std::vector<std::string>{"b-real.txt"});
}

TEST(AtomicFile, ALinkIntoAMissingFolderFailsAndStays) {
  TempDir dir;
  const std::string link = dir.File("out.txt");
  std::filesystem::create_symlink(dir.File("gone/out.txt"), link);
  EXPECT_EQ(FailureTextOf([&] { Save(link, "x"); }), CreateFailureText(link, ENOENT));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"out.txt"});
}

// Something that is not a regular file (a device, a FIFO, a socket), named
// directly or through a link, is written as a plain open-and-write would:
// in place, never replaced by a regular file.
enum class Special { kDevice, kLinkToDevNull, kFifo, kLinkToFifo, kSocket };

struct SpecialCase {
  const char* label;
  Special kind;
};
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.label; }

class AtomicFileSpecialTarget : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(AtomicFileSpecialTarget, IsWrittenInPlace) {
  TempDir dir;
  const Special kind = GetParam().kind;
  const std::string target = dir.File("target");
  const std::string named = dir.File("dance.txt");
  int reader = -1;  // the FIFO's other end, held open so the write does not wait
  int socket_fd = -1;
  switch (kind) {
    case Special::kDevice:
      // A node of the null device's own numbers, in this test's folder.
      if (mknod(named.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
      }
      break;
    case Special::kLinkToDevNull:
      ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // for the ordinary user
      std::filesystem::create_symlink("/dev/null", named);
      break;
    case Special::kFifo:
    case Special::kLinkToFifo: {
      const std::string fifo = kind == Special::kFifo ? named : target;
      ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
      reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(reader, 0);
      if (kind == Special::kLinkToFifo) std::filesystem::create_symlink(target, named);
      break;
    }
    case Special::kSocket: {
      socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(named.size(), sizeof address.sun_path);
      std::memcpy(address.sun_path, named.c_str(), named.size() + 1);
      ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      break;
    }
  }
  const std::vector<std::string> before = ListFolder(dir.path());
  const struct stat original = StatOf(named);

  // The machine's own null device is written through an ordinary user, whom
  // no faulty build could let replace it.
  const std::string outcome = kind == Special::kLinkToDevNull
                                  ? SaveOutcomeAsOrdinaryUser(named, "names\r\n")
                                  : SaveOutcome(named, "names\r\n");

  if (outcome.starts_with(kNoOrdinaryUser)) GTEST_SKIP() << outcome;
  // A socket cannot be opened: the system's reason, as a plain write gives it.
  EXPECT_EQ(outcome, kind == Special::kSocket ? CreateFailureText(named, ENXIO) : "(saved)");
  const struct stat after = StatOf(named);
  EXPECT_EQ(after.st_mode, original.st_mode);
  EXPECT_EQ(after.st_ino, original.st_ino);
  EXPECT_EQ(after.st_dev, original.st_dev);
  EXPECT_EQ(ListFolder(dir.path()), before);
  if (kind == Special::kLinkToDevNull || kind == Special::kLinkToFifo) {
    EXPECT_TRUE(std::filesystem::is_symlink(named));
  }
  if (reader >= 0) {
    char got[64] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "names\r\n");
    close(reader);
  }
  if (socket_fd >= 0) close(socket_fd);
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicFileSpecialTarget,
                         ::testing::Values(SpecialCase{"Device", Special::kDevice},
                                           SpecialCase{"LinkToDevNull", Special::kLinkToDevNull},
                                           SpecialCase{"Fifo", Special::kFifo},
                                           SpecialCase{"LinkToFifo", Special::kLinkToFifo},
                                           SpecialCase{"Socket", Special::kSocket}),
                         [](const auto& info) { return std::string(info.param.label); });

// A FIFO that nobody reads is refused at once with the system's reason, not
// waited on; one whose reader goes away mid-write is a failed write, not the
// end of the program. Each runs in a child with an alarm, so a save that
// hangs ends the child instead of the test.
TEST(AtomicFile, AFifoWithoutAReaderIsRefusedAndABrokenOneIsAFailedWrite) {
  TempDir dir;
  const std::string fifo = dir.File("dance.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const testing::ChildOutcome unread = testing::RunInChild([&] {
    alarm(20);
    return SaveOutcome(fifo, "names\r\n");
  });
  EXPECT_TRUE(unread.exited) << "ended by signal " << unread.signal;
  EXPECT_EQ(unread.text, CreateFailureText(fifo, ENXIO));

  const testing::ChildOutcome broken = testing::RunInChild([&] {
    alarm(20);
    MakeBrokenPipesWriteFailures();
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) return std::string("no reader: ") + std::strerror(errno);
    AtomicFile file(fifo);
    close(reader);
    try {
      file.Write("names\r\n", 7);
      file.Commit();
    } catch (const Failure& failure) {
      return failure.Text();
    }
    return std::string("(saved)");
  });
  EXPECT_TRUE(broken.exited) << "ended by signal " << broken.signal;
  EXPECT_EQ(broken.text, kWriteFailureText);
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"dance.png"});
}

// Every target that can be created can be replaced: a name as long as a file
// name may be, and a path as long as a path may be, are written like any
// other, and no temporary file is left beside them.
TEST(AtomicFile, ATargetAtTheSystemsNameLimitsIsReplaced) {
  TempDir dir;
  // Folders of up to 200 letters, deep enough that the target's whole path
  // is a few bytes short of the longest the system takes.
  const std::string leaf = "dance.txt";
  std::string deep = dir.path();
  const std::size_t folder_length = PATH_MAX - 1 - 4 - leaf.size() - 1;
  while (deep.size() < folder_length) {
    const std::size_t letters = std::min<std::size_t>(200, folder_length - deep.size() - 1);
    deep += "/" + std::string(letters, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(deep)) << deep.size();
  }
  const struct {
    const char* label;
    std::string folder;
    std::string name;
  } cases[] = {
      {"longest file name", dir.path(), std::string(NAME_MAX - 4, 'n') + ".png"},
      {"path near the longest", deep, leaf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = c.folder + "/" + c.name;
    ASSERT_LT(path.size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(SaveOutcome(path, "first"), "(saved)");
    EXPECT_EQ(SaveOutcome(path, "second"), "(saved)");
    EXPECT_EQ(ReadText(path), "second");
    std::vector<std::string> names = ListFolder(c.folder);
    names.erase(std::remove(names.begin(), names.end(), std::string(200, 'd')), names.end());
    EXPECT_EQ(names, std::vector<std::string>{c.name});
  }
}

// A regular file the writer may not write is not replaced behind the
// system's back: the save fails with the create-failure text and the file
// keeps its bytes and mode. Whether it may be written is the system's own
// answer, so root may replace a read-only file as it may write one.
struct PermissionCase {
  const char* label;
  mode_t mode;
  bool someone_elses;  // the file belongs to root, the writer is an ordinary user
  bool writer_is_root;
};
void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.label; }

class AtomicFilePermission : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(AtomicFilePermission, TheSystemDecidesWhetherTheFileMayBeReplaced) {
  const PermissionCase& c = GetParam();
  const bool root = geteuid() == 0;
  if (c.writer_is_root && !root) GTEST_SKIP() << "only root may write a read-only file";
  if (c.someone_elses && !root) GTEST_SKIP() << "needs root to make a file of someone else's";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // the ordinary writer may make files here
  const std::string path = dir.File("dance.txt");
  WriteText(path, "earlier\r\n");
  ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
  // Run as root, the test writes as nobody, to whom an own file is given.
  if (root && !c.writer_is_root && !c.someone_elses) {
    if (chown(path.c_str(), kNobody, kNobody) != 0) {
      GTEST_SKIP() << "cannot give a file to nobody: " << std::strerror(errno);
    }
  }

  const std::string outcome =
      c.writer_is_root ? SaveOutcome(path, "new\r\n") : SaveOutcomeAsOrdinaryUser(path, "new\r\n");
  if (outcome.starts_with(kNoOrdinaryUser)) GTEST_SKIP() << outcome;

  const bool replaced = c.writer_is_root;
  EXPECT_EQ(outcome, replaced ? "(saved)" : CreateFailureText(path, EACCES));
  EXPECT_EQ(ReadText(path), replaced ? "new\r\n" : "earlier\r\n");
  EXPECT_EQ(StatOf(path).st_mode & 07777, c.mode);
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"dance.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, AtomicFilePermission,
                         ::testing::Values(PermissionCase{"OwnReadOnlyFile", 0444, false, false},
                                           PermissionCase{"SomeoneElsesFile", 0644, true, false},
                                           PermissionCase{"RootReplacesAReadOnlyFile", 0444, false,
                                                          true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Until it is renamed the temporary file is the writer's alone; then it
// takes the mode the target should have.
TEST(AtomicFile, TheTemporaryFileIsTheOwnersAloneUntilRenamed) {
  TempDir dir;
  const std::string path = dir.File("scenario.txt");
  WriteText(path, "earlier");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  AtomicFile file(path);
  file.Write("new", 3);
  const std::vector<std::string> names = ListFolder(dir.path());
  ASSERT_EQ(names.size(), 2u);
  const std::string temporary = dir.File(names[0] == "scenario.txt" ? names[1] : names[0]);
  EXPECT_EQ(StatOf(temporary).st_mode & 07777, 0600u);
  file.Commit();
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0644u);
  EXPECT_EQ(ReadText(path), "new");
}

TEST(AtomicFile, AFailedFlushClosesTheFileAndKeepsTheEarlierOne) {
  TempDir dir;
  const std::string path = dir.File("dance.txt");
  WriteText(path, "earlier");
  const int open_before = OpenDescriptors();
  EXPECT_EQ(
      FailureTextOf([&] { WriteFileAtomically(path, "new", 3, testing::DiskWhoseFlushFails()); }),
      kWriteFailureText);
  EXPECT_EQ(OpenDescriptors(), open_before);
  EXPECT_EQ(ReadText(path), "earlier");
  EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"dance.txt"});
}

// A program ended by a signal in the middle of a write leaves no temporary
// file, and still ends by that signal; one started to ignore the signal
// (nohup) goes on and finishes the file.
TEST(AtomicFile, ASignalMidWriteRemovesTheTemporaryFile) {
  const struct {
    int signal;
    bool ignored;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : ""));
    TempDir dir;
    const std::string path = dir.File("dance.png");
    WriteText(path, "earlier");
    const pid_t pid = fork();
    if (pid == 0) {
      if (c.ignored) signal(c.signal, SIG_IGN);
      RemoveTemporaryFilesOnSignals({SIGINT, SIGTERM, SIGHUP});
      AtomicFile file(path);
      file.Write("half", 4);
      raise(c.signal);
      file.Write(" and the rest", 13);
      file.Commit();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(ReadText(path), "half and the rest");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(ReadText(path), "earlier");
    }
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"dance.png"});
  }
}

}  // namespace
}  // namespace velmora
