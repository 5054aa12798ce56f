#pragma once

// A directory the walk went through, kept so that its files are reached through it and never by
// their paths again: a directory or a file put in place of one by a symbolic link while the run
// works is not followed.

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/file_io.h"

namespace kuvane::batch {

class HeldDirectory {
 public:
  // The directory a FILE argument names, open as `fd`.
  HeldDirectory(FileDescriptor fd, std::string path);
  // The entry `name` of `parent`, found at `path` as `info` says.
  HeldDirectory(std::shared_ptr<const HeldDirectory> parent, std::string name, std::string path,
                const struct stat& info);
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

  const std::string& path() const { return path_; }

  // Keeps `fd`, this directory open, for Open. Only while the walk runs: a directory not kept
  // costs no descriptor until it is opened.
  void Keep(FileDescriptor fd) { fd_ = std::move(fd); }
  bool kept() const { return fd_.is_open(); }

  // A descriptor of this very directory: a copy of the one kept, or else one opened again step
  // by step from the nearest directory above that is kept, following no link, and refused
  // (FileError naming it) when another directory than the walk's stands at its name now.
  FileDescriptor Open() const;

 private:
  std::shared_ptr<const HeldDirectory> parent_;  // none for a FILE argument's directory
  std::string name_;                             // in the parent
  std::string path_;                             // for messages
  dev_t device_ = 0;
  ino_t inode_ = 0;
  FileDescriptor fd_;
};

}  // namespace kuvane::batch
