#include "workfiles/work_file_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/failure.h"

namespace kuvane {

namespace {

constexpr std::string_view kPrefix = "___WORK";
constexpr std::string_view kSuffix = ".TMP";

std::string WorkFileName(off_t number) {
  return std::string(kPrefix) + std::to_string(number) + std::string(kSuffix);
}

// Makes room at `path`: a file there is removed if `may_remove` agrees. Removing takes the
// name away and nothing else: a link's file, a pipe, another user's file are never opened.
// Returns false when it is kept.
bool RemoveLeftover(const std::function<bool(const std::string&)>& may_remove,
                    const std::string& path) {
  struct stat info {};
  while (::lstat(path.c_str(), &info) == 0) {
    if (!may_remove(path)) return false;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowFileError(path, "remove");
  }
  if (errno != ENOENT) ThrowFileError(path, "look up");
  return true;
}

}  // namespace

bool IsWorkFileName(const std::string& title) {
  const std::string_view name(title);
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix))
    return false;
  const std::string_view number =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

WorkFileClaim::WorkFileClaim(FileDescriptor directory, off_t pair, const std::string& path)
    : directory_(std::move(directory)),
      names_{path + WorkFileName(2 * pair + 1), path + WorkFileName(2 * pair + 2)},
      leaves_{WorkFileName(2 * pair + 1), WorkFileName(2 * pair + 2)} {}

std::shared_ptr<WorkFileClaim> WorkFileClaim::Take(const std::string& directory,
                                                   const ClaimQuestions& questions) {
  FileDescriptor dir =
      OpenFile(directory.empty() ? "." : directory, O_RDONLY | O_DIRECTORY, "open");
  for (off_t pair = 0; pair < kWorkFilePairs; ++pair) {
    if (ByteLockedElsewhere(dir.get(), pair, directory)) continue;
    if (const int error = TryShareLockByte(dir.get(), pair); error != 0) {
      if (error == EAGAIN || error == EACCES) continue;
      ThrowFileError(directory, "lock", error);
    }
    // Two windows that took the same pair at the same moment both see the other here and both
    // go on to the next pair: at most one ever keeps it.
    if (ByteLockedElsewhere(dir.get(), pair, directory)) {
      UnlockByte(dir.get(), pair);
      continue;
    }
    std::shared_ptr<WorkFileClaim> claim(new WorkFileClaim(std::move(dir), pair, directory));
    for (const std::string& name : claim->names_)
      if (!RemoveLeftover(questions.may_remove_leftover, name)) return nullptr;
    return claim;
  }
  questions.all_in_use();
  return nullptr;
}

WorkFileClaim::~WorkFileClaim() { RemoveAll(); }

int WorkFileClaim::Index(const std::string& path) const {
  for (int i = 0; i < 2; ++i)
    if (names_[i] == path) return i;
  return -1;
}

FileDescriptor WorkFileClaim::Create(const std::string& path) {
  const int i = Index(path);
  if (i < 0) throw FileError(path, "create: not a work file of this window", EINVAL);
  if (const int error = Remove(path); error != 0) ThrowFileError(path, "remove", error);
  // In the directory the claim holds locked, as removal looks there too.
  const int fd = ::openat(directory_.get(), leaves_[i].c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) ThrowFileError(path, "create");
  files_[i] = FileDescriptor(fd);
  return DuplicateDescriptor(files_[i].get(), path);
}

int WorkFileClaim::Descriptor(const std::string& path) const {
  const int i = Index(path);
  return i < 0 ? -1 : files_[i].get();
}

int WorkFileClaim::Remove(const std::string& path) noexcept {
  const int i = Index(path);
  if (i < 0 || !files_[i].is_open()) return 0;
  struct stat created {};
  struct stat named {};
  if (::fstat(files_[i].get(), &created) != 0) return errno;
  int error = 0;
  if (::fstatat(directory_.get(), leaves_[i].c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
    if (named.st_dev != created.st_dev || named.st_ino != created.st_ino)
      error = EEXIST;  // someone else's file at the name: it stays, and the caller is told
    else if (::unlinkat(directory_.get(), leaves_[i].c_str(), 0) != 0 && errno != ENOENT)
      return errno;
  } else if (errno != ENOENT) {
    return errno;
  }
  // The descriptor goes with the name: nothing reads a file that is let go.
  (void)files_[i].Close();
  return error;
}

int WorkFileClaim::RemoveAll() noexcept {
  const int first = Remove(names_[0]);
  const int second = Remove(names_[1]);
  return first != 0 ? first : second;
}

FileDescriptor CreateWorkFile(const WorkFileSet& files, const std::string& path) {
  if (!files.claim) throw FileError(path, "create: no work files are held", EINVAL);
  return files.claim->Create(path);
}

FileToRead FileToReadOf(const WorkFileSet& files, const std::string& path) {
  if (!files.claim || (path != files.claim->first() && path != files.claim->second()))
    return FileToRead(path);
  const int fd = files.claim->Descriptor(path);
  if (fd < 0) throw FileError(path, "open", ENOENT);
  return FileToRead(path, fd);
}

}  // namespace kuvane
