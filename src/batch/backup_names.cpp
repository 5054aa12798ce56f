#include "batch/backup_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "workfiles/byte_stream.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;

// The N of "BASE.~N~" when `name` is that for `base`; 0 when it is not.
std::uint64_t NumberAfter(std::string_view name, std::string_view base) {
  if (!name.starts_with(base)) return 0;
  name.remove_prefix(base.size());
  if (!name.starts_with(".~") || !name.ends_with('~') || name.size() < 4) return 0;
  const std::string_view digits = name.substr(2, name.size() - 3);
  if (digits.front() == '0' || digits.size() > 18) return 0;
  std::uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// The highest N of the numbered backups of `leaf` in the directory `dir`; 0 when there is none.
std::uint64_t HighestNumber(int dir, const fs::path& dir_path, const std::string& leaf) {
  std::uint64_t highest = 0;
  const int listed = dir == AT_FDCWD ? ::open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                     : ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return 0;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listed), ::closedir);
  if (!listing) {
    ::close(listed);
    return 0;
  }
  while (const dirent* entry = ::readdir(listing.get()))
    highest = std::max(highest, NumberAfter(entry->d_name, leaf));
  return highest;
}

// The original and its backups: names in the directory `dir`, reached without following a link,
// or, with AT_FDCWD, paths, the file a link at the original names being what is kept (it is what
// the replace replaces).
struct Place {
  int dir;
  std::string original;
  std::string shown;  // the original's name in failures
  int follow() const { return dir == AT_FDCWD ? AT_SYMLINK_FOLLOW : 0; }
};

// A second name for the original; 0, or the error number.
int Link(const Place& at, const std::string& backup) {
  return ::linkat(at.dir, at.original.c_str(), at.dir, backup.c_str(), at.follow()) == 0 ? 0
                                                                                         : errno;
}

// A copy of the original created new as `backup`; 0, or EEXIST when the name is taken.
int Copy(const Place& at, const std::string& backup) {
  const FileDescriptor source = at.dir == AT_FDCWD
                                    ? OpenFile(at.original, O_RDONLY, "open")
                                    : OpenRegularFileAt(at.dir, at.original, at.shown, "open");
  struct stat info {};
  if (::fstat(source.get(), &info) != 0) ThrowFileError(at.shown, "open");
  FileReader original(source.get(), at.shown, Mode::Binary);
  const int fd =
      ::openat(at.dir, backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return EEXIST;
    ThrowFileError(backup, "keep the original");
  }
  FileDescriptor copy(fd);
  try {
    if (::fchmod(fd, info.st_mode & 07777) != 0) ThrowFileError(backup, "set permissions");
    const AlignedBuffer buffer = NewAlignedBuffer(kStreamBuffer);
    while (const std::size_t n = original.Read(buffer.get(), kStreamBuffer))
      WriteAll(fd, buffer.get(), n, backup);
    if (::fsync(fd) != 0) ThrowFileError(backup, "sync");
    if (const int error = copy.Close(); error != 0) ThrowFileError(backup, "close", error);
  } catch (...) {
    ::unlinkat(at.dir, backup.c_str(), 0);  // the name is this copy's own, made above
    throw;
  }
  return 0;
}

// Keeps the original under the first free name of original + suffix, then original.~N~.
std::string Keep(const Place& at, const std::string& suffix) {
  bool copy = false;
  // Each name is taken by the link or the exclusive create itself, so a name another program
  // takes meanwhile is passed by, never replaced.
  auto keep = [&](const std::string& backup) {
    if (!copy) {
      const int error = Link(at, backup);
      if (error == 0 || error == EEXIST) return error;
      if (error != EXDEV && error != EPERM && error != ENOTSUP && error != EMLINK) {
        errno = error;
        ThrowFileError(backup, "keep the original");
      }
      copy = true;
    }
    return Copy(at, backup);
  };
  std::string backup = at.original + suffix;
  if (keep(backup) == 0) return backup;
  const fs::path original(at.original);
  const std::string leaf = original.filename().string();
  for (std::uint64_t n = HighestNumber(at.dir, DirectoryOf(original), leaf) + 1;; ++n) {
    backup = at.original + ".~" + std::to_string(n) + "~";
    if (keep(backup) == 0) return backup;
  }
}

}  // namespace

bool IsNumberedBackup(std::string_view name) {
  const std::size_t dot = name.rfind(".~");
  return dot != std::string_view::npos && dot != 0 && NumberAfter(name, name.substr(0, dot)) != 0;
}

bool IsBackupName(std::string_view name, const std::set<std::string, std::less<>>& siblings,
                  std::string_view suffix) {
  if (IsNumberedBackup(name)) return true;
  if (suffix.empty() || name.size() <= suffix.size() || !name.ends_with(suffix)) return false;
  return siblings.contains(name.substr(0, name.size() - suffix.size()));
}

std::string KeepBackup(const std::string& path, const std::string& suffix) {
  const fs::path target = FollowLink(path);
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) ThrowFileError(path, "open");
  return Keep(Place{AT_FDCWD, path, path}, suffix);
}

std::string KeepBackupAt(int dir, const std::string& name, const std::string& shown,
                         const std::string& suffix) {
  return Keep(Place{dir, name, shown}, suffix);
}

}  // namespace kuvane::batch
