#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

std::size_t ReadSome(int fd, void* dst, std::size_t max, const std::string& name) {
  const ssize_t n = TryReadSome(fd, dst, max);
  if (n < 0) ThrowFileError(name, "read");
  return static_cast<std::size_t>(n);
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

}  // namespace

namespace {
constexpr std::string_view kTemporaryMark = ".kuvane-";
constexpr std::size_t kTemporaryTail = 6;  // the XXXXXX that mkostemp fills in
}  // namespace

bool AtomicReplace::IsTemporaryName(std::string_view file_name) {
  const std::size_t mark = file_name.rfind(kTemporaryMark);
  return file_name.starts_with('.') && mark != std::string_view::npos && mark > 1 &&
         file_name.size() == mark + kTemporaryMark.size() + kTemporaryTail;
}

AtomicReplace::AtomicReplace(const std::filesystem::path& target, NewFile new_file)
    : name_(target.string()), target_(FollowLink(target)) {
  struct stat info {};
  const bool exists = ::stat(target_.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    file_ = OpenFile(target_, O_WRONLY | O_TRUNC, "open");
    return;
  }
  std::string name = ".";  // appended piecewise: "." + string trips a false -Wrestrict at -O3
  name.append(target_.filename().string()).append(kTemporaryMark).append(kTemporaryTail, 'X');
  std::string pattern = (DirectoryOf(target_) / name).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) ThrowFileError(name_, "create a temporary file");
  file_ = FileDescriptor(fd);
  temporary_ = std::move(pattern);
  if (exists) KeepOwner(fd, info, name_);
  if (::fchmod(fd, exists ? info.st_mode & 07777 : NewFileBits(new_file)) != 0)
    ThrowFileError(name_, "set permissions");
}

AtomicReplace::~AtomicReplace() {
  file_ = FileDescriptor();
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicReplace::Commit() {
  if (!temporary_.empty() && ::fsync(file_.get()) != 0) ThrowFileError(name_, "sync");
  if (const int error = file_.Close(); error != 0) ThrowFileError(name_, "close", error);
  if (temporary_.empty()) {
    committed_ = true;
    return;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowFileError(name_, "rename");
  committed_ = true;
  // Make the rename itself durable; the data already is, so a failure here loses nothing.
  const FileDescriptor directory(OpenDescriptor(DirectoryOf(target_), O_RDONLY | O_DIRECTORY, 0));
  if (directory.is_open()) ::fsync(directory.get());
}

}  // namespace kuvane
