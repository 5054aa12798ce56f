#include "platform/file_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/failure.h"

namespace kuvane {
namespace {

// A broken lease is given up at once, so that the other program's open goes on without waiting
// the system's break time; the holder sees it gone before its rename.
void GiveUpLease(int, siginfo_t* info, void*) {
  const int saved = errno;
  if (info != nullptr && info->si_fd >= 0) ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
  errno = saved;
}

// The signal a lease break sends would end the process; it is taken once, for the process.
void HandleLeaseBreaks() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = GiveUpLease;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGIO, &action, nullptr);
  });
}

bool SameState(const struct stat& a, const struct stat& b) {
  return IdentityOf(a) == IdentityOf(b) && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

[[noreturn]] void ThrowChanged(const std::string& name) {
  throw FileError(name,
                  "changed by another program while it was read; it is left as that program "
                  "left it",
                  EBUSY);
}

}  // namespace

RewriteTurn::RewriteTurn(FileDescriptor file, const struct stat& state, int dir, std::string path,
                         std::string name)
    : file_(std::move(file)),
      state_(state),
      dir_(dir),
      path_(std::move(path)),
      name_(std::move(name)) {}

std::optional<RewriteTurn> RewriteTurn::Take(const std::filesystem::path& path,
                                             const std::string& name) {
  return TakeAt(AT_FDCWD, path.string(), name);
}

std::optional<RewriteTurn> RewriteTurn::TakeAt(int dir, const std::string& leaf,
                                               const std::string& name) {
  // Below a held directory a link at the name is not followed: the open that follows refuses it.
  const int no_follow = dir == AT_FDCWD ? 0 : O_NOFOLLOW;
  const int stat_flags = dir == AT_FDCWD ? 0 : AT_SYMLINK_NOFOLLOW;
  for (;;) {
    int fd;
    do {
      fd = ::openat(dir, leaf.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_follow);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;  // the open that follows names the reason
    FileDescriptor file(fd);
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return std::nullopt;
    int locked;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // A file system that keeps no locks: the run goes on without waiting its turn.
    if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOTSUP)
      ThrowFileError(name, "lock");
    // The run waited for may have put a new file in its place: that one is read.
    struct stat now {};
    if (::fstatat(dir, leaf.c_str(), &now, stat_flags) != 0) return std::nullopt;
    if (::fstat(fd, &held) != 0) ThrowFileError(name, "stat");
    if (now.st_dev != held.st_dev || now.st_ino != held.st_ino) continue;
    RewriteTurn turn(std::move(file), held, dir, leaf, name);
    HandleLeaseBreaks();
    // Refused to a user who does not own the file, and while anyone has it open for writing;
    // the change time still tells a write apart then.
    if (::fcntl(fd, F_SETSIG, SIGIO) == 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
      turn.leased_ = true;
      // A writer that came between the stat and the lease is seen by the change time.
      if (::fstat(fd, &now) != 0) ThrowFileError(name, "stat");
      if (!SameState(now, held)) ThrowChanged(name);
    }
    return turn;
  }
}

void RewriteTurn::ExpectSameFile(const FileIdentity& identity) const {
  if (identity.device != state_.st_dev || identity.inode != state_.st_ino) ThrowChanged(name_);
}

void RewriteTurn::CheckLeaseKept() const {
  if (leased_ && ::fcntl(file_.get(), F_GETLEASE) != F_RDLCK) ThrowChanged(name_);
}

void RewriteTurn::CheckUnchanged() const {
  CheckLeaseKept();
  struct stat now {};
  const int flags = dir_ == AT_FDCWD ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::fstatat(dir_, path_.c_str(), &now, flags) != 0 || !SameState(now, state_))
    ThrowChanged(name_);
}

}  // namespace kuvane
