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
std::uint64_t HighestNumber(const fs::path& dir, const std::string& leaf) {
  std::uint64_t highest = 0;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
  if (!listing) return 0;
  while (const dirent* entry = ::readdir(listing.get()))
    highest = std::max(highest, NumberAfter(entry->d_name, leaf));
  return highest;
}

// A second name for the file at `path`; 0, or the error number.
int Link(const std::string& path, const std::string& backup) {
  // The file a link names is what is replaced, so that is what is kept.
  return ::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
}

// A copy of the file at `path` created new as `backup`; 0, or EEXIST when the name is taken.
int Copy(const std::string& path, const std::string& backup) {
  FileReader original(path, Mode::Binary);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ThrowFileError(path, "open");
  const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
    ::unlink(backup.c_str());  // the name is this copy's own, made above
    throw;
  }
  return 0;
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
  bool copy = false;
  // Each name is taken by the link or the exclusive create itself, so a name another program
  // takes meanwhile is passed by, never replaced.
  auto keep = [&](const std::string& backup) {
    if (!copy) {
      const int error = Link(path, backup);
      if (error == 0 || error == EEXIST) return error;
      if (error != EXDEV && error != EPERM && error != ENOTSUP && error != EMLINK) {
        errno = error;
        ThrowFileError(backup, "keep the original");
      }
      copy = true;
    }
    return Copy(path, backup);
  };
  std::string backup = path + suffix;
  if (keep(backup) == 0) return backup;
  const std::string leaf = fs::path(path).filename().string();
  for (std::uint64_t n = HighestNumber(DirectoryOf(path), leaf) + 1;; ++n) {
    backup = path + ".~" + std::to_string(n) + "~";
    if (keep(backup) == 0) return backup;
  }
}

}  // namespace kuvane::batch
