// File access on real files, pipes, signals and processes: writes that a signal interrupts or a
// pipe takes in pieces arrive whole and in order; the atomic replace keeps the old file until
// Commit, leaves no temporary, replaces the file a link names, and gives the new file the mode,
// owner and group it should have; paths are taken apart one way.

#include "platform/file_io.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

void Replace(const std::string& target, std::string_view bytes,
             AtomicReplace::NewFile new_file = AtomicReplace::NewFile::kUmask) {
  AtomicReplace replace(target, new_file);
  replace.Write(bytes.data(), bytes.size());
  replace.Commit();
}

// --- writes and reads that the system hands back in pieces ---

void Ignore(int) {}

std::string PatternBytes(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  return data;
}

// A pipe holds far less than is written, so the writer blocks; a signal without SA_RESTART then
// cuts its writes short or fails them with EINTR, again and again, while the reader drains.
// Returns what the reader received once `write` had written into the pipe and closed it.
std::string ReceivedWhileInterrupted(const std::function<void(int fd)>& write) {
  struct sigaction action {};
  struct sigaction saved {};
  action.sa_handler = Ignore;  // no SA_RESTART: the write returns early
  sigemptyset(&action.sa_mask);
  EXPECT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);

  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  FileDescriptor read_end(fds[0]);
  FileDescriptor write_end(fds[1]);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    write(write_end.get());
    (void)write_end.Close();
    done = true;
  });
  const pthread_t writer_thread = writer.native_handle();
  std::thread interrupter([&] {
    while (!done) {
      ::pthread_kill(writer_thread, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::string received;
  char buffer[3000];  // smaller than a pipe page, so the writer waits for room often
  for (;;) {
    const std::size_t n = ReadSome(read_end.get(), buffer, sizeof buffer, "pipe");
    if (n == 0) break;
    received.append(buffer, n);
  }
  interrupter.join();  // first: it signals the writer until the writer is done
  writer.join();
  ::sigaction(SIGUSR1, &saved, nullptr);
  return received;
}

TEST(WriteAll, InterruptedAndShortWritesToAPipeDeliverEveryByteInOrder) {
  const std::string data = PatternBytes(4 << 20);
  WriteOutcome outcome;
  const std::string received = ReceivedWhileInterrupted(
      [&](int fd) { outcome = TryWriteAll(fd, data.data(), data.size()); });
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.written, data.size());
  EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size();
}

// Runs of every size (empty ones, single bytes, more runs than one call takes) come out as one
// stream, however the writes are cut.
TEST(WriteAllRuns, InterruptedAndShortWritesToAPipeDeliverEveryRunInOrder) {
  const std::string data = PatternBytes(4 << 20);
  std::vector<iovec> runs;
  for (std::size_t at = 0, i = 0; at < data.size(); ++i) {
    const std::size_t size = std::min(data.size() - at, i % 7 == 0   ? 0
                                                        : i % 5 == 0 ? 1
                                                                     : i * 37 % 3000);
    runs.push_back({const_cast<char*>(data.data() + at), size});
    at += size;
  }
  ASSERT_GT(runs.size(), 2u * IOV_MAX);
  const std::string received =
      ReceivedWhileInterrupted([&](int fd) { EXPECT_NO_THROW(WriteAllRuns(fd, runs, "pipe")); });
  EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size();
}

// A file that can grow no further takes the runs up to its limit and the rest fails, named.
TEST(WriteAllRuns, FailureAfterAShortWriteNamesTheFileAndKeepsWhatWasWritten) {
  TempDir dir;
  const std::string path = dir.Write("f", "");
  const std::string data = PatternBytes(100000);
  std::vector<iovec> runs;
  for (std::size_t at = 0; at < data.size(); at += 3000)
    runs.push_back(
        {const_cast<char*>(data.data() + at), std::min<std::size_t>(3000, data.size() - at)});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40000, 40000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    FileDescriptor file = OpenFile(path, O_WRONLY, "open");
    try {
      WriteAllRuns(file.get(), runs, path);
    } catch (const FileError& e) {
      std::_Exit(e.path() == path && e.error_number() == EFBIG ? 0 : 2);
    }
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure, 2: the wrong one";
  EXPECT_TRUE(ReadFileBytes(path) == data.substr(0, 40000));
}

TEST(WriteAll, FailureNamesTheFileAndCountsWhatWasWritten) {
  TempDir dir;
  const std::string path = dir.Write("f", "");
  FileDescriptor read_only = OpenFile(path, O_RDONLY, "open");
  const WriteOutcome outcome = TryWriteAll(read_only.get(), "abc", 3);
  EXPECT_EQ(outcome.error, EBADF);
  EXPECT_EQ(outcome.written, 0u);
  try {
    WriteAll(read_only.get(), "abc", 3, path);
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), path);
    EXPECT_EQ(e.error_number(), EBADF);
    EXPECT_EQ(std::string(e.what()).rfind("write: ", 0), 0u) << e.what();
  }
}

TEST(WriteAll, AtAnOffsetLeavesTheFilePositionAndTheRestOfTheFile) {
  TempDir dir;
  const std::string path = dir.Write("f", "0123456789");
  FileDescriptor file = OpenFile(path, O_RDWR, "open");
  char first[2];
  ASSERT_EQ(ReadSome(file.get(), first, 2, path), 2u);
  const WriteOutcome outcome = TryWriteAllAt(file.get(), "abc", 3, 5);
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.written, 3u);
  char next = 0;
  ASSERT_EQ(ReadSome(file.get(), &next, 1, path), 1u);
  EXPECT_EQ(next, '2');
  EXPECT_EQ(ReadFileBytes(path), "01234abc89");
}

TEST(ReadSomeAt, ReadsWhereAskedUpToTheEndAndLeavesTheFilePosition) {
  TempDir dir;
  const std::string path = dir.Write("f", "0123456789");
  FileDescriptor file = OpenFile(path, O_RDONLY, "open");
  char first[2];
  ASSERT_EQ(ReadSome(file.get(), first, 2, path), 2u);
  const struct {
    off_t offset;
    std::size_t max;
    std::string expected;
  } cases[] = {{5, 4, "5678"}, {8, 10, "89"}, {0, 1, "0"}, {9, 1, "9"}, {10, 5, ""}, {20, 5, ""}};
  for (const auto& c : cases) {
    std::string got(c.max, '?');
    const ssize_t n = TryReadSomeAt(file.get(), got.data(), c.max, c.offset);
    ASSERT_GE(n, 0) << c.offset;
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, c.expected) << "at " << c.offset << ", up to " << c.max;
  }
  char next = 0;
  ASSERT_EQ(ReadSome(file.get(), &next, 1, path), 1u);
  EXPECT_EQ(next, '2');

  // A pipe has no place to read at: the caller is told so, and nothing is taken from it.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FileDescriptor read_end(fds[0]);
  FileDescriptor write_end(fds[1]);
  WriteAll(write_end.get(), "x", 1, "pipe");
  char byte = 0;
  errno = 0;
  EXPECT_EQ(TryReadSomeAt(read_end.get(), &byte, 1, 0), -1);
  EXPECT_EQ(errno, ESPIPE);
  ASSERT_EQ(ReadSome(read_end.get(), &byte, 1, "pipe"), 1u);
  EXPECT_EQ(byte, 'x');
}

TEST(ReadWholeFile, ReadsPastItsBufferAndTellsMissingFromUnreadable) {
  TempDir dir;
  std::string big(100000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>(i);
  const std::string path = dir.Write("big", big);
  std::string out = "stale";
  EXPECT_EQ(TryReadWholeFile(path, out), 0);
  EXPECT_TRUE(out == big);
  EXPECT_EQ(TryReadWholeFile(dir.File("missing"), out), ENOENT);
  fs::create_directory(dir.File("sub"));
  EXPECT_EQ(TryReadWholeFile(dir.File("sub"), out), EISDIR);
}

TEST(OpenFile, FailureNamesTheFileAndTheAction) {
  TempDir dir;
  try {
    OpenFile(dir.File("missing"), O_RDONLY, "open for reading and writing");
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir.File("missing"));
    EXPECT_EQ(e.error_number(), ENOENT);
    EXPECT_EQ(std::string(e.what()).rfind("open for reading and writing: ", 0), 0u) << e.what();
  }
}

// --- paths ---

TEST(Paths, DirectoryOfAFile) {
  const struct {
    const char* file;
    const char* directory;
  } cases[] = {
      {"a/b/c.txt", "a/b"}, {"c.txt", "."}, {"/c.txt", "/"}, {"/x/y/c", "/x/y"}, {"./c", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryOf(c.file), fs::path(c.directory)) << c.file;
}

TEST(Paths, FollowLinkResolvesChainsRelativeToTheLinkAndLeavesEverythingElse) {
  TempDir dir;
  fs::create_directories(dir.path() / "real" / "deep");
  const std::string file = dir.Write("real/deep/file.txt", "x");
  fs::create_directory_symlink("real", dir.path() / "dirlink");
  fs::create_symlink("deep/file.txt", dir.path() / "real" / "rel");  // relative to its own place
  fs::create_symlink(dir.path() / "real" / "rel", dir.path() / "chain");
  fs::create_symlink("nowhere", dir.path() / "dangling");
  const fs::path canonical_file = fs::canonical(file);
  EXPECT_EQ(FollowLink(dir.path() / "chain"), canonical_file);
  EXPECT_EQ(FollowLink(dir.path() / "real" / "rel"), canonical_file);
  // Not links themselves: kept as given, even through a linked directory.
  EXPECT_EQ(FollowLink(file), fs::path(file));
  EXPECT_EQ(FollowLink(dir.path() / "dirlink" / "deep" / "file.txt"),
            dir.path() / "dirlink" / "deep" / "file.txt");
  EXPECT_EQ(FollowLink(dir.path() / "dangling"), dir.path() / "dangling");
  EXPECT_EQ(FollowLink(dir.path() / "missing"), dir.path() / "missing");
}

// --- the atomic replace ---

TEST(AtomicReplace, TargetIsOldUntilCommitAndNoTemporaryStays) {
  TempDir dir;
  const std::string target = dir.Write("t.txt", "old");
  {
    AtomicReplace replace(target);
    replace.Write("new", 3);
    EXPECT_EQ(ReadFileBytes(target), "old");
    // The temporary has no name where the file system allows it, else a short one beside.
    for (const std::string& name : FilesIn(dir.path()))
      EXPECT_TRUE(name == "t.txt" || name.starts_with(".kuvane-")) << name;
    replace.Commit();
    EXPECT_EQ(ReadFileBytes(target), "new");
  }
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"t.txt"});
  {
    AtomicReplace abandoned(target);
    abandoned.Write("lost", 4);
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"t.txt"});
}

TEST(AtomicReplace, ThroughLinksTheFileTheyNameIsReplacedAndTheLinksStay) {
  TempDir dir;
  fs::create_directory(dir.File("elsewhere"));
  const std::string real = dir.Write("elsewhere/real.txt", "old");
  fs::create_symlink("elsewhere/real.txt", dir.path() / "link1");
  fs::create_symlink("link1", dir.path() / "link2");
  Replace(dir.File("link2"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link1"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link2"));
  EXPECT_EQ(ReadFileBytes(real), "new");
  EXPECT_EQ(FilesIn(dir.path() / "elsewhere"), std::vector<std::string>{"real.txt"});

  // A link that leads nowhere is replaced by the file.
  fs::create_symlink("nowhere", dir.path() / "dangling");
  Replace(dir.File("dangling"), "made");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "dangling"));
  EXPECT_EQ(dir.Read("dangling"), "made");
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

TEST(AtomicReplace, PermissionBitsOfOldAndNewFiles) {
  TempDir dir;
  const mode_t saved_mask = ::umask(027);
  const struct {
    const char* name;
    int old_bits;  // -1: no file there before
    AtomicReplace::NewFile new_file;
    mode_t expected;
  } cases[] = {
      {"kept", 0604, AtomicReplace::NewFile::kUmask, 0604},
      {"kept though private new", 04751, AtomicReplace::NewFile::kOwnerOnly, 04751},
      {"new from the umask", -1, AtomicReplace::NewFile::kUmask, 0640},
      {"new and private", -1, AtomicReplace::NewFile::kOwnerOnly, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.File(c.name);
    if (c.old_bits >= 0) {
      dir.Write(c.name, "old");
      ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.old_bits)), 0);
    }
    Replace(target, "new", c.new_file);
    EXPECT_EQ(StatOf(target).st_mode & 07777, c.expected);
  }
  ::umask(saved_mask);
}

// Runs `body` in a child process and returns its exit status (0 when every check held).
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

constexpr uid_t kOtherUser = 40001;
constexpr uid_t kSaver = 40002;
constexpr gid_t kSharedGroup = 40011;
constexpr gid_t kSaversGroup = 40012;

// Who may give a file away: root keeps owner and group; a user who may not gives it the old group
// when a member of it, and saves it as their own all the same.
TEST(AtomicReplace, KeepsOwnerAndGroupWherePermitted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);  // the saver below may write here
  const std::string target = dir.Write("shared.txt", "old");
  ASSERT_EQ(::chown(target.c_str(), kOtherUser, kSharedGroup), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);

  Replace(target, "by root");
  EXPECT_EQ(StatOf(target).st_uid, kOtherUser);
  EXPECT_EQ(StatOf(target).st_gid, kSharedGroup);

  for (const bool member : {true, false}) {
    SCOPED_TRACE(member ? "member of the group" : "not a member");
    ASSERT_EQ(::chown(target.c_str(), kOtherUser, kSharedGroup), 0);
    const int status = InChild([&] {
      const gid_t groups[] = {kSharedGroup};
      if (::setgroups(member ? 1 : 0, groups) != 0 || ::setgid(kSaversGroup) != 0 ||
          ::setuid(kSaver) != 0)
        return 3;
      try {
        Replace(target, "by the saver");
      } catch (const FileError&) {
        return 1;
      }
      return 0;
    });
    EXPECT_EQ(status, 0) << "the save failed";
    EXPECT_EQ(ReadFileBytes(target), "by the saver");
    const struct stat info = StatOf(target);
    EXPECT_EQ(info.st_uid, kSaver);
    EXPECT_EQ(info.st_gid, member ? kSharedGroup : kSaversGroup);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
  }
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"shared.txt"});
}

TEST(AtomicReplace, FailuresNameTheTargetAsGivenAndLeaveNothing) {
  TempDir dir;
  dir.Write("plain", "not a directory");
  const struct {
    std::string target;
    int error_number;
  } cases[] = {
      {dir.File("missing/out.txt"), ENOENT},
      {dir.File("plain/out.txt"), ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    try {
      AtomicReplace replace(c.target);
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), c.target);
      EXPECT_EQ(e.error_number(), c.error_number);
    }
  }
  EXPECT_EQ(dir.Read("plain"), "not a directory");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"plain"});
}

// A pipe (or a device) cannot be renamed over: it is written where it stands, and stays what it
// was.
TEST(AtomicReplace, PipeIsWrittenAsItStands) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { ASSERT_EQ(TryReadWholeFile(fifo, received), 0); });
  Replace(fifo, "through the pipe");
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"fifo"});
}

// --- what the atomic replace refuses, keeps and notices ---

TEST(AtomicReplace, NameOfAnyLengthTheDirectoryTakes) {
  TempDir dir;
  const std::string name(NAME_MAX - 14, 'n');  // 241 bytes: no longer name plus a suffix fits
  const std::string target = dir.Write(name, "old");
  Replace(target, "new");
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{name});
  const std::string longest(NAME_MAX, 'm');
  Replace(dir.File(longest), "made");
  EXPECT_EQ(dir.Read(longest), "made");
}

// Expects the replacement of `target` to be refused with `error_number`, the file unchanged.
void ExpectRefused(const std::string& target, int error_number, std::string_view reason) {
  const std::string before = ReadFileBytes(target);
  try {
    AtomicReplace replace(target);
    replace.Write("new", 3);
    replace.Commit();
    ADD_FAILURE() << "replaced";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), target);
    EXPECT_EQ(e.error_number(), error_number);
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFileBytes(target), before);
}

TEST(AtomicReplace, RefusesAFileNoOneMayWriteAndOneWithOtherLinks) {
  TempDir dir;
  const std::string locked = dir.Write("locked.txt", "old");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  ExpectRefused(locked, EACCES, "write-protected");  // as root too

  const std::string linked = dir.Write("linked.txt", "shared");
  ASSERT_EQ(::link(linked.c_str(), dir.File("other name").c_str()), 0);
  ExpectRefused(linked, EMLINK, "2 hard links");
  EXPECT_EQ(dir.Read("other name"), "shared");
  EXPECT_EQ(FilesIn(dir.path()).size(), 3u);

  // Once the other name is gone the file is its own again.
  fs::remove(dir.path() / "other name");
  Replace(linked, "new");
  EXPECT_EQ(ReadFileBytes(linked), "new");
}

// In a directory the user may write, a file of another user that the user may not write stays
// that user's: renaming over it would be allowed by the directory, not by the file.
TEST(AtomicReplace, RefusesAnotherUsersFileInTheUsersOwnDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  TempDir dir;
  ASSERT_EQ(::chown(dir.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const std::string theirs = dir.Write("theirs.txt", "not yours");
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kSharedGroup), 0);
  ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
  const int status = InChild([&] {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) return 3;
    try {
      Replace(theirs, "mine now");
    } catch (const FileError& e) {
      return e.error_number() == EACCES ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(theirs), "not yours");
  EXPECT_EQ(StatOf(theirs).st_uid, kOtherUser);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"theirs.txt"});
}

// An access list in the form the kernel keeps it: owner rw, user 40001 r, group r, mask r.
std::string AccessList() {
  std::string acl;
  auto put32 = [&acl](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) acl += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    acl += static_cast<char>(tag & 0xFF);
    acl += static_cast<char>(tag >> 8);
    acl += static_cast<char>(perm & 0xFF);
    acl += static_cast<char>(perm >> 8);
    put32(id);
  };
  put32(2);  // version
  entry(0x01, 6, 0xFFFFFFFF);
  entry(0x02, 4, kOtherUser);
  entry(0x04, 4, 0xFFFFFFFF);
  entry(0x10, 4, 0xFFFFFFFF);
  entry(0x20, 0, 0xFFFFFFFF);
  return acl;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  if (n < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(n));
}

TEST(AtomicReplace, KeepsExtendedAttributesAndTheAccessList) {
  TempDir dir;
  const std::string target = dir.Write("tagged.txt", "old");
  if (::setxattr(target.c_str(), "user.origin", "scanner", 7, 0) != 0)
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  ASSERT_EQ(::setxattr(target.c_str(), "user.empty", "", 0, 0), 0);
  const std::string acl = AccessList();
  const bool have_acl =
      ::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const mode_t mode = StatOf(target).st_mode & 07777;

  Replace(target, "new");
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(Attribute(target, "user.origin"), "scanner");
  EXPECT_EQ(Attribute(target, "user.empty"), "");
  if (have_acl) {
    EXPECT_EQ(Attribute(target, "system.posix_acl_access"), acl);
  }
  EXPECT_EQ(StatOf(target).st_mode & 07777, mode);
}

TEST(AtomicReplace, TargetChangedAfterReadingBeganIsLeftAsTheOtherWriterLeftIt) {
  TempDir dir;
  const struct {
    const char* name;
    void (*change)(const std::string& path);
  } cases[] = {
      {"appended",
       [](const std::string& p) {
         FileDescriptor f = OpenFile(p, O_WRONLY | O_APPEND, "open");
         WriteAll(f.get(), "more\n", 5, p);
       }},
      {"truncated", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 2), 0); }},
      {"rewritten, same size",
       [](const std::string& p) {
         FileDescriptor f = OpenFile(p, O_WRONLY, "open");
         const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
         WriteAll(f.get(), "OLD", 3, p);
         ASSERT_EQ(::futimens(f.get(), times), 0);  // as a clock that went back would
       }},
      {"replaced",
       [](const std::string& p) {
         testing::WriteFileBytes(p + ".new", "replacement");
         ASSERT_EQ(::rename((p + ".new").c_str(), p.c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.Write("t.txt", "old\n");
    FileDescriptor reading = OpenFile(target, O_RDONLY, "open");
    AtomicReplace replace(target);
    replace.ExpectUnchanged(IdentityOf(reading.get(), target));
    replace.Write("converted\n", 10);
    c.change(target);
    const std::string left = ReadFileBytes(target);
    try {
      replace.Commit();
      ADD_FAILURE() << "committed over a changed file";
    } catch (const FileError& e) {
      EXPECT_EQ(e.error_number(), EBUSY);
      EXPECT_NE(std::string(e.what()).find("changed"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFileBytes(target), left);
  }
  // Unchanged, it goes through.
  const std::string target = dir.Write("t.txt", "old\n");
  AtomicReplace replace(target);
  replace.ExpectUnchanged(*IdentityAt(target));
  replace.Write("new", 3);
  replace.Commit();
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"t.txt"});
}

// A directory held open, as a walk holds the directories it found files in, and one beside it
// that a link may lead to.
struct HeldFixture {
  TempDir dir;
  fs::path held = dir.path() / "held";
  fs::path elsewhere = dir.path() / "elsewhere";
  FileDescriptor fd;

  HeldFixture() {
    fs::create_directory(held);
    fs::create_directory(elsewhere);
    testing::WriteFileBytes((elsewhere / "real.txt").string(), "outside");
    fd = OpenFile(held, O_RDONLY | O_DIRECTORY, "open");
  }
};

TEST(AtomicReplace, InAHeldDirectoryReplacesOnlyARegularFileThere) {
  HeldFixture f;
  const std::string target = (f.held / "t.txt").string();
  testing::WriteFileBytes(target, "old");
  ::chmod(target.c_str(), 0640);
  const bool tagged = ::setxattr(target.c_str(), "user.origin", "scanner", 7, 0) == 0;
  {
    AtomicReplace replace(f.fd.get(), "t.txt", "shown/t.txt");
    replace.Write("new", 3);
    replace.Commit();
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
  if (tagged) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(target.c_str(), "user.origin", value, sizeof value), 7);
    EXPECT_STREQ(value, "scanner");
  }
  {
    AtomicReplace made(f.fd.get(), "new.txt", "shown/new.txt");
    made.Write("made", 4);
    made.Commit();
  }
  EXPECT_EQ(ReadFileBytes((f.held / "new.txt").string()), "made");

  // Whatever else stands at the name is refused before anything is opened, and stays.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"link", [&](const fs::path& p) { fs::create_symlink(f.elsewhere / "real.txt", p); },
       "is a symbolic link"},
      {"dangling", [&](const fs::path& p) { fs::create_symlink(f.elsewhere / "none.txt", p); },
       "is a symbolic link"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"sub", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path at = f.held / c.name;
    c.make(at);
    const fs::file_type type = fs::symlink_status(at).type();
    try {
      AtomicReplace replace(f.fd.get(), c.name, std::string("shown/") + c.name);
      ADD_FAILURE() << "not refused";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), std::string("shown/") + c.name);
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::symlink_status(at).type(), type);
  }
  EXPECT_EQ(ReadFileBytes((f.elsewhere / "real.txt").string()), "outside");
  EXPECT_EQ(FilesIn(f.elsewhere), std::vector<std::string>{"real.txt"});
}

TEST(AtomicReplace, InAHeldDirectoryALinkSwappedInBeforeCommitIsLeftAsItIs) {
  // The file itself moved out and a link to it put at its name: followed, the link would seem
  // the very file read.
  HeldFixture f;
  const std::string target = (f.held / "s.txt").string();
  testing::WriteFileBytes(target, "old");
  AtomicReplace replace(f.fd.get(), "s.txt", "s.txt");
  replace.ExpectUnchanged(IdentityOf(StatOf(target)));
  replace.Write("new", 3);
  fs::rename(target, f.elsewhere / "s.txt");
  fs::create_symlink(f.elsewhere / "s.txt", target);
  EXPECT_THROW(replace.Commit(), FileError);
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(ReadFileBytes((f.elsewhere / "s.txt").string()), "old");
}

TEST(AtomicReplace, InAHeldDirectoryMovedAwayWritesWhereItWent) {
  HeldFixture f;
  testing::WriteFileBytes((f.held / "t.txt").string(), "old");
  fs::rename(f.held, f.dir.path() / "moved");
  fs::create_directory_symlink(f.elsewhere, f.held);
  testing::WriteFileBytes((f.elsewhere / "t.txt").string(), "outside");
  AtomicReplace replace(f.fd.get(), "t.txt", "held/t.txt");
  replace.Write("new", 3);
  replace.Commit();
  EXPECT_EQ(ReadFileBytes((f.dir.path() / "moved" / "t.txt").string()), "new");
  EXPECT_EQ(ReadFileBytes((f.elsewhere / "t.txt").string()), "outside");
}

TEST(MakeDirectoriesAt, MakesTheWayDownAndFollowsNoLink) {
  HeldFixture f;
  FileDescriptor made = MakeDirectoriesAt(f.fd.get(), "a/b/c", "top");
  EXPECT_EQ(StatOf((f.held / "a" / "b" / "c").string()).st_ino, IdentityOf(made.get(), "c").inode);
  // Again, all there already, and the empty way: the top itself.
  made = MakeDirectoriesAt(f.fd.get(), "a/b/c", "top");
  EXPECT_EQ(StatOf((f.held / "a" / "b" / "c").string()).st_ino, IdentityOf(made.get(), "c").inode);
  made = MakeDirectoriesAt(f.fd.get(), "", "top");
  EXPECT_EQ(StatOf(f.held.string()).st_ino, IdentityOf(made.get(), "top").inode);

  fs::create_directory_symlink(f.elsewhere, f.held / "a" / "link");
  testing::WriteFileBytes((f.held / "a" / "file").string(), "");
  const struct {
    const char* way;
    const char* path;
    const char* reason;
  } refused[] = {
      {"a/link/x", "top/a/link", "is a symbolic link"},
      {"a/link", "top/a/link", "is a symbolic link"},
      {"a/file/x", "top/a/file", "not a directory"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.way);
    try {
      MakeDirectoriesAt(f.fd.get(), c.way, "top");
      ADD_FAILURE() << "not refused";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), c.path);
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(FilesIn(f.elsewhere), std::vector<std::string>{"real.txt"});
}

TEST(OpenRegularFileAt, RefusesALinkAndAPipeWithoutWaiting) {
  HeldFixture f;
  fs::create_symlink(f.elsewhere / "real.txt", f.held / "link");
  ASSERT_EQ(::mkfifo((f.held / "fifo").c_str(), 0600), 0);
  for (const char* name : {"link", "fifo"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(OpenRegularFileAt(f.fd.get(), name, name, "open"), FileError);
  }
  testing::WriteFileBytes((f.held / "f.txt").string(), "bytes");
  const FileDescriptor opened = OpenRegularFileAt(f.fd.get(), "f.txt", "f.txt", "open");
  char buffer[8];
  EXPECT_EQ(ReadSome(opened.get(), buffer, sizeof buffer, "f.txt"), 5u);
}

TEST(OpenRegularFile, RefusesPipesDevicesAndDirectoriesWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.path() / "sub");
  for (const std::string& path : {fifo, std::string("/dev/null"), dir.File("sub")}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(OpenRegularFile(path, "open"), FileError);  // a pipe with no writer: no wait
  }
  const std::string file = dir.Write("f.txt", "bytes");
  FileDescriptor opened = OpenRegularFile(file, "open");
  char buffer[8];
  EXPECT_EQ(ReadSome(opened.get(), buffer, sizeof buffer, file), 5u);
}

}  // namespace
}  // namespace kuvane
