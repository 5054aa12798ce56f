#include "batch/held_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/failure.h"

namespace kuvane::batch {

HeldDirectory::HeldDirectory(FileDescriptor fd, std::string path)
    : path_(std::move(path)), fd_(std::move(fd)) {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) ThrowFileError(path_, "stat");
  device_ = info.st_dev;
  inode_ = info.st_ino;
}

HeldDirectory::HeldDirectory(std::shared_ptr<const HeldDirectory> parent, std::string name,
                             std::string path, const struct stat& info)
    : parent_(std::move(parent)),
      name_(std::move(name)),
      path_(std::move(path)),
      device_(info.st_dev),
      inode_(info.st_ino) {}

FileDescriptor HeldDirectory::Open() const {
  int fd = -1;
  if (fd_.is_open()) {
    fd = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) ThrowFileError(path_, "open");
    return FileDescriptor(fd);
  }
  if (parent_) {
    const FileDescriptor above = parent_->Open();
    do {
      fd = ::openat(above.get(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  } else {
    // A FILE argument is named by its path as the user gave it; the check below still tells
    // another directory put at that path.
    do {
      fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0 && (errno == ELOOP || errno == ENOTDIR))
    throw FileError(path_, "replaced by a symbolic link or a file during the run; not followed",
                    errno);
  if (fd < 0) ThrowFileError(path_, "open");
  FileDescriptor opened(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowFileError(path_, "stat");
  if (info.st_dev != device_ || info.st_ino != inode_)
    throw FileError(path_, "replaced by another directory during the run; not entered", ESTALE);
  return opened;
}

}  // namespace kuvane::batch
