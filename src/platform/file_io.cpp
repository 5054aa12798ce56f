#include "platform/file_io.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/failure.h"

namespace kuvane {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int FileDescriptor::Close() noexcept {
  const int fd = fd_;
  fd_ = -1;
  if (fd < 0 || ::close(fd) == 0) return 0;
  return errno;
}

namespace {

// open(2) with O_CLOEXEC, tried again when a signal interrupts it; -1 with errno set.
int OpenDescriptor(const std::filesystem::path& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

FileDescriptor OpenFile(const std::filesystem::path& path, int flags, const char* action,
                        mode_t mode) {
  const int fd = OpenDescriptor(path, flags, mode);
  if (fd < 0) ThrowFileError(path.string(), action);
  return FileDescriptor(fd);
}

FileDescriptor DuplicateDescriptor(int fd, const std::string& name) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) ThrowFileError(name, "open");
  return FileDescriptor(copy);
}

ssize_t TryReadSome(int fd, void* dst, std::size_t max) {
  for (;;) {
    const ssize_t n = ::read(fd, dst, max);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t TryReadSomeAt(int fd, void* dst, std::size_t max, off_t offset) {
  for (;;) {
    const ssize_t n = ::pread(fd, dst, max, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::size_t ReadSome(int fd, void* dst, std::size_t max, const std::string& name) {
  const ssize_t n = TryReadSome(fd, dst, max);
  if (n < 0) ThrowFileError(name, "read");
  return static_cast<std::size_t>(n);
}

bool SameContents(int a, int b, const std::string& name) {
  struct stat first {};
  struct stat second {};
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) ThrowFileError(name, "stat");
  if (first.st_size != second.st_size) return false;
  constexpr std::size_t kBlock = 1 << 16;
  std::vector<char> left(kBlock);
  std::vector<char> right(kBlock);
  for (off_t at = 0;;) {
    const ssize_t got = TryReadSomeAt(a, left.data(), kBlock, at);
    if (got < 0) ThrowFileError(name, "read");
    if (got == 0) return TryReadSomeAt(b, right.data(), 1, at) == 0;
    std::size_t have = 0;
    while (have < static_cast<std::size_t>(got)) {
      const ssize_t n = TryReadSomeAt(b, right.data() + have, static_cast<std::size_t>(got) - have,
                                      at + static_cast<off_t>(have));
      if (n < 0) ThrowFileError(name, "read");
      if (n == 0) return false;
      have += static_cast<std::size_t>(n);
    }
    if (std::memcmp(left.data(), right.data(), have) != 0) return false;
    at += got;
  }
}

int TryReadWholeFile(const std::filesystem::path& path, std::string& out) {
  const int fd = OpenDescriptor(path, O_RDONLY, 0);
  if (fd < 0) return errno;
  FileDescriptor file(fd);
  out.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t got = TryReadSome(file.get(), buffer, sizeof buffer);
    if (got < 0) return errno;
    if (got == 0) return 0;
    out.append(buffer, static_cast<std::size_t>(got));
  }
}

int TryReadWholeFileAt(int fd, std::string& out) {
  out.clear();
  char buffer[16384];
  for (off_t at = 0;;) {
    const ssize_t got = TryReadSomeAt(fd, buffer, sizeof buffer, at);
    if (got < 0) return errno;
    if (got == 0) return 0;
    out.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

namespace {

// The one write loop: `put` writes from `done` bytes on and returns what write(2) returns.
template <typename Put>
WriteOutcome WriteLoop(std::size_t size, Put put) {
  WriteOutcome outcome;
  while (outcome.written < size) {
    const ssize_t n = put(outcome.written);
    if (n < 0) {
      if (errno == EINTR) continue;
      outcome.error = errno;
      return outcome;
    }
    if (n == 0) {
      outcome.error = EIO;
      return outcome;
    }
    outcome.written += static_cast<std::size_t>(n);
  }
  return outcome;
}

}  // namespace

WriteOutcome TryWriteAll(int fd, const void* data, std::size_t size) {
  const char* const bytes = static_cast<const char*>(data);
  return WriteLoop(size, [&](std::size_t done) { return ::write(fd, bytes + done, size - done); });
}

WriteOutcome TryWriteAllAt(int fd, const void* data, std::size_t size, off_t offset) {
  const char* const bytes = static_cast<const char*>(data);
  return WriteLoop(size, [&](std::size_t done) {
    return ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
  });
}

void WriteAll(int fd, const void* data, std::size_t size, const std::string& name) {
  const WriteOutcome outcome = TryWriteAll(fd, data, size);
  if (outcome.error != 0) ThrowFileError(name, "write", outcome.error);
}

void WriteAllRuns(int fd, std::span<iovec> runs, const std::string& name) {
  std::size_t size = 0;
  for (const iovec& run : runs) size += run.iov_len;
  std::size_t first = 0;   // the first run not written whole
  std::size_t before = 0;  // the bytes of the runs before it, as they were
  const WriteOutcome outcome = WriteLoop(size, [&](std::size_t done) {
    // Past the runs written whole (and empty ones), then into the one a short write parted.
    while (runs[first].iov_len <= done - before) {
      before += runs[first].iov_len;
      ++first;
    }
    iovec& run = runs[first];
    const std::size_t into = done - before;
    run.iov_base = static_cast<char*>(run.iov_base) + into;
    run.iov_len -= into;
    before = done;
    const auto count = std::min<std::size_t>(runs.size() - first, IOV_MAX);
    return ::writev(fd, &run, static_cast<int>(count));
  });
  if (outcome.error != 0) ThrowFileError(name, "write", outcome.error);
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
  std::filesystem::path directory = file.parent_path();
  return directory.empty() ? std::filesystem::path(".") : directory;
}

std::filesystem::path FollowLink(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_symlink(file, error)) return file;
  std::filesystem::path resolved = std::filesystem::canonical(file, error);
  return error ? file : resolved;
}

namespace {

// Gives the new file the owner and group of the one it replaces. Only a privileged user may give
// a file away, so others keep the file as their own; a user who belongs to the old file's group
// may still give it that group. EPERM is that refusal, and EINVAL the same for an owner this user
// namespace cannot name: neither fails the save, since the contents are what the user asked for.
void KeepOwner(int fd, const struct stat& old, const std::string& name) {
  auto refused = [] { return errno == EPERM || errno == EINVAL; };
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (!refused()) ThrowFileError(name, "set the owner");
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && !refused())
    ThrowFileError(name, "set the owner");
}

mode_t NewFileBits(AtomicReplace::NewFile new_file) {
  if (new_file == AtomicReplace::NewFile::kOwnerOnly) return 0600;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The signals that would end the process are held off while a temporary name comes into being
// and is registered for removal, so that none falls between the two.
class HoldEndingSignals {
 public:
  HoldEndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~HoldEndingSignals() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  HoldEndingSignals(const HoldEndingSignals&) = delete;
  HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

 private:
  sigset_t saved_;
};

constexpr char kTemporaryPrefix[] = ".kuvane-";
constexpr std::size_t kTemporaryLetters = 12;

// A short name unlikely to be taken: the prefix and kTemporaryLetters letters or digits of
// randomness.
std::string TemporaryName() {
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kTemporaryLetters];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    static std::atomic<unsigned> counter{0};
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 1000003u + counter++;
    seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& r : random) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      r = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string name = kTemporaryPrefix;
  for (const unsigned char r : random) name += kDigits[r % (sizeof kDigits - 1)];
  return name;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                      info.st_mtim.tv_nsec};
}

FileIdentity IdentityOf(int fd, const std::string& name) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowFileError(name, "stat");
  return IdentityOf(info);
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

FileDescriptor OpenRegularFile(const std::filesystem::path& path, const char* action) {
  FileDescriptor file = OpenFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, action);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) ThrowFileError(path.string(), "stat");
  if (!S_ISREG(info.st_mode)) {
    throw FileError(path.string(), S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file",
                    EINVAL);
  }
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    ThrowFileError(path.string(), action);
  return file;
}

FileDescriptor OpenRegularFileAt(int directory, const std::string& name, const std::string& shown,
                                 const char* action) {
  int fd;
  do {
    fd = ::openat(directory, name.c_str(),
                  O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ELOOP) throw FileError(shown, "is a symbolic link; not followed", ELOOP);
  if (fd < 0) ThrowFileError(shown, action);
  FileDescriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowFileError(shown, "stat");
  if (!S_ISREG(info.st_mode))
    throw FileError(shown, S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file", EINVAL);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) ThrowFileError(shown, action);
  return file;
}

FileDescriptor MakeDirectoriesAt(int top, std::string_view way, const std::string& shown) {
  FileDescriptor here(::fcntl(top, F_DUPFD_CLOEXEC, 0));
  if (!here.is_open()) ThrowFileError(shown, "open");
  std::string path = shown;
  while (!way.empty()) {
    const std::size_t slash = way.find('/');
    const std::string step(way.substr(0, slash));
    way = slash == std::string_view::npos ? std::string_view() : way.substr(slash + 1);
    if (step.empty()) continue;
    path += path.ends_with('/') ? step : "/" + step;
    if (::mkdirat(here.get(), step.c_str(), 0777) != 0 && errno != EEXIST)
      ThrowFileError(path, "create");
    int fd;
    do {
      fd = ::openat(here.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int error = errno;
      struct stat info {};
      if (::fstatat(here.get(), step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) throw FileError(path, "is a symbolic link; not followed", ELOOP);
        if (!S_ISDIR(info.st_mode)) throw FileError(path, "not a directory", ENOTDIR);
      }
      ThrowFileError(path, "open", error);
    }
    here = FileDescriptor(fd);
  }
  return here;
}

namespace {

// The ways an unnamed temporary may be named at Commit. KUVANE_TEST_UNNAMED_LINK, read for the
// tests alone, takes ways away to reach the fallbacks on a system that has them all: "proc"
// leaves /proc alone, "none" neither (a named temporary from the start).
struct LinkWays {
  bool descriptor = true;
  bool proc = true;
};

LinkWays AllowedLinkWays() {
  const char* test = std::getenv("KUVANE_TEST_UNNAMED_LINK");
  if (test == nullptr) return {};
  const std::string_view way(test);
  return {false, way == "proc"};
}

// Whether the kernel lets this process give the open file `fd` a name by its descriptor alone
// (CAP_DAC_READ_SEARCH, or on newer kernels the file's own opener). Asked by linking it to ".",
// which always exists: allowed, the call fails as for any existing name; refused, it fails
// before it looks at a name.
bool MayLinkByDescriptor(int fd, int directory) {
  return ::linkat(fd, "", directory, ".", AT_EMPTY_PATH) != 0 && errno == EEXIST;
}

}  // namespace

bool AtomicReplace::IsTemporaryName(std::string_view file_name) {
  constexpr std::string_view kPrefix = kTemporaryPrefix;
  if (!file_name.starts_with(kPrefix) || file_name.size() != kPrefix.size() + kTemporaryLetters)
    return false;
  return std::all_of(file_name.begin() + kPrefix.size(), file_name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

AtomicReplace::AtomicReplace(const std::filesystem::path& target, NewFile new_file)
    : name_(target.string()), target_(FollowLink(target)), leaf_(target_.filename().string()) {
  try {
    Create(new_file);
  } catch (...) {
    Discard();
    throw;
  }
}

AtomicReplace::AtomicReplace(int directory, const std::string& leaf, const std::string& name,
                             NewFile new_file)
    : name_(name), leaf_(leaf), within_(true) {
  try {
    directory_ = FileDescriptor(::fcntl(directory, F_DUPFD_CLOEXEC, 0));
    if (!directory_.is_open()) ThrowFileError(name_, "open the directory");
    // What looks at the file by a path (its extended attributes) goes through the directory
    // held, never through the path it was found by.
    target_ = "/proc/self/fd/" + std::to_string(directory_.get()) + "/" + leaf_;
    Create(new_file);
  } catch (...) {
    Discard();
    throw;
  }
}

std::optional<FileIdentity> AtomicReplace::TargetIdentity() const {
  if (!within_) return IdentityAt(target_);
  struct stat info {};
  if (::fstatat(directory_.get(), leaf_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return IdentityOf(info);
}

void AtomicReplace::Create(NewFile new_file) {
  struct stat info {};
  const bool exists =
      within_ ? ::fstatat(directory_.get(), leaf_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
              : ::stat(target_.c_str(), &info) == 0;
  if (within_ && !exists && errno != ENOENT) ThrowFileError(name_, "stat");
  if (within_ && exists && !S_ISREG(info.st_mode)) {
    // Only a file of its own is replaced here: a link would lead the result elsewhere, and a
    // pipe or a device would be written as a stream (a pipe waiting for a reader forever).
    throw FileError(name_,
                    S_ISLNK(info.st_mode)   ? "is a symbolic link; not followed, left as it is"
                    : S_ISDIR(info.st_mode) ? "is a directory"
                                            : "not a regular file; left as it is",
                    EINVAL);
  }
  if (exists && !S_ISREG(info.st_mode)) {
    file_ = OpenFile(target_, O_WRONLY | O_TRUNC | O_NOCTTY, "open");
    return;
  }
  if (exists) RefuseProtected(info);
  if (!within_)
    directory_ = FileDescriptor(OpenDescriptor(DirectoryOf(target_), O_RDONLY | O_DIRECTORY, 0));
  if (!directory_.is_open()) ThrowFileError(name_, "open the directory");

  const mode_t bits = exists ? info.st_mode & 07777 : NewFileBits(new_file);
  int fd = -1;
  const LinkWays ways = AllowedLinkWays();
  if (ways.descriptor || ways.proc) {
    do {
      // Readable too, so that a result can be compared with the file it would replace.
      fd = ::openat(directory_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd >= 0) {
    // An unnamed file is kept only if it can be named later: by its descriptor where the
    // kernel lets this process do so, else through /proc; else a named temporary instead.
    if (ways.descriptor && MayLinkByDescriptor(fd, directory_.get())) {
      link_ = LinkWay::kDescriptor;
    } else if (ways.proc && ::access("/proc/self/fd", X_OK) == 0) {
      link_ = LinkWay::kProc;
    } else {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    const HoldEndingSignals hold;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      temporary_ = TemporaryName();
      fd = ::openat(directory_.get(), temporary_.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) {
      temporary_.clear();
      ThrowFileError(name_, "create a temporary file");
    }
    guard_.emplace(directory_.get(), temporary_.c_str());
  }
  file_ = FileDescriptor(fd);
  if (exists) {
    KeepOwner(fd, info, name_);
    CopyAttributes(fd);
  }
  if (::fchmod(fd, bits) != 0) ThrowFileError(name_, "set permissions");
}

void AtomicReplace::RefuseProtected(const struct stat& info) const {
  if (::faccessat(within_ ? directory_.get() : AT_FDCWD, within_ ? leaf_.c_str() : target_.c_str(),
                  W_OK, AT_EACCESS) != 0)
    ThrowFileError(name_, "write-protected");
  // Root may write anything, but a file that nobody may write was made so on purpose.
  if ((info.st_mode & 0222) == 0)
    throw FileError(name_, "write-protected: no one may write it", EACCES);
  if (info.st_nlink > 1) {
    throw FileError(name_,
                    "has " + std::to_string(info.st_nlink) +
                        " hard links; replacing it would give the new contents to this name "
                        "alone, so it is left as it is",
                    EMLINK);
  }
}

void AtomicReplace::CopyAttributes(int fd) const {
  // In a held directory the old file itself is read where it can be opened, so that no /proc is
  // needed; else its entry is read through the directory's descriptor in /proc.
  FileDescriptor old;
  if (within_) {
    old = FileDescriptor(::openat(directory_.get(), leaf_.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  const auto list = [&](char* names, std::size_t size) {
    return old.is_open() ? ::flistxattr(old.get(), names, size)
                         : ::llistxattr(target_.c_str(), names, size);
  };
  const auto get = [&](const char* attribute, void* value, std::size_t size) {
    return old.is_open() ? ::fgetxattr(old.get(), attribute, value, size)
                         : ::lgetxattr(target_.c_str(), attribute, value, size);
  };
  std::vector<char> names;
  for (;;) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return;
    if (size < 0) ThrowFileError(name_, "read extended attributes");
    names.resize(static_cast<std::size_t>(size));
    if (size == 0) return;
    const ssize_t got = list(names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) ThrowFileError(name_, "read extended attributes");
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const std::string attribute(names.data() + at);
    at += attribute.size() + 1;
    ssize_t size = get(attribute.c_str(), nullptr, 0);
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      size = get(attribute.c_str(), value.data(), value.size());
    }
    if (size < 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      throw FileError(name_, "read extended attribute " + attribute + ": " + std::strerror(errno),
                      errno);
    }
    if (::fsetxattr(fd, attribute.c_str(), value.data(), static_cast<std::size_t>(size), 0) == 0)
      continue;
    // A label of the system's security modules is the system's to give, not this user's; the
    // user's own attributes and the access lists must come along.
    const bool system_kept = !attribute.starts_with("user.") &&
                             !attribute.starts_with("system.posix_acl_") &&
                             (errno == EPERM || errno == ENOTSUP || errno == EACCES);
    if (!system_kept)
      throw FileError(name_, "keep extended attribute " + attribute + ": " + std::strerror(errno),
                      errno);
  }
}

void AtomicReplace::CheckUnchanged() const {
  if (!expected_) return;
  if (TargetIdentity() != expected_) {
    throw FileError(name_,
                    "changed by another program while it was read; it is left as that program "
                    "left it",
                    EBUSY);
  }
}

void AtomicReplace::Discard() noexcept {
  file_ = FileDescriptor();
  if (!temporary_.empty() && directory_.is_open())
    ::unlinkat(directory_.get(), temporary_.c_str(), 0);
  temporary_.clear();
  guard_.reset();
}

AtomicReplace::~AtomicReplace() {
  if (!committed_) Discard();
}

// Gives the unnamed temporary a short name of its own beside the target.
void AtomicReplace::Link() {
  const std::string through = "/proc/self/fd/" + std::to_string(file_.get());
  const HoldEndingSignals hold;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    guard_.emplace(directory_.get(), name.c_str());
    const int linked =
        link_ == LinkWay::kDescriptor
            ? ::linkat(file_.get(), "", directory_.get(), name.c_str(), AT_EMPTY_PATH)
            : ::linkat(AT_FDCWD, through.c_str(), directory_.get(), name.c_str(),
                       AT_SYMLINK_FOLLOW);
    if (linked == 0) {
      temporary_ = std::move(name);
      link_ = LinkWay::kNamed;
      return;
    }
    const int error = errno;
    guard_.reset();
    if (error != EEXIST) ThrowFileError(name_, "link the new file", error);
  }
  ThrowFileError(name_, "link the new file", EEXIST);
}

void AtomicReplace::Commit() {
  if (!directory_.is_open()) {  // written as it stands
    if (const int error = file_.Close(); error != 0) ThrowFileError(name_, "close", error);
    committed_ = true;
    return;
  }
  if (::fsync(file_.get()) != 0) ThrowFileError(name_, "sync");
  if (link_ == LinkWay::kNamed) {
    if (const int error = file_.Close(); error != 0) ThrowFileError(name_, "close", error);
  }
  CheckUnchanged();
  if (before_rename_) before_rename_();
  // An unnamed temporary gets its name only now, right before the rename, so that the moment in
  // which a kill (no signal handler sees it) would leave it behind is as short as can be.
  if (link_ != LinkWay::kNamed) Link();
  if (::renameat(directory_.get(), temporary_.c_str(), directory_.get(), leaf_.c_str()) != 0)
    ThrowFileError(name_, "rename");
  committed_ = true;
  temporary_.clear();
  guard_.reset();
  // The data is on disk since the sync, so a failing close of the now named file loses nothing.
  (void)file_.Close();
  // Make the rename itself durable; the data already is, so a failure here loses nothing.
  ::fsync(directory_.get());
}

}  // namespace kuvane

namespace kuvane {

namespace {

struct flock OneByte(short type, off_t at) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  return lock;
}

}  // namespace

int TryShareLockByte(int fd, off_t at) {
  struct flock lock = OneByte(F_RDLCK, at);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

void UnlockByte(int fd, off_t at) {
  struct flock lock = OneByte(F_UNLCK, at);
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

bool ByteLockedElsewhere(int fd, off_t at, const std::string& name) {
  // An exclusive lock conflicts with every lock of another open, shared ones included.
  struct flock probe = OneByte(F_WRLCK, at);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) ThrowFileError(name, "lock");
  return probe.l_type != F_UNLCK;
}

}  // namespace kuvane
