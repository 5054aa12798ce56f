#pragma once

// A file rewritten from its own contents, held from the read to the replace: runs of the program
// on one file take turns, and a write by another program meanwhile is seen.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_io.h"

namespace kuvane {

class RewriteTurn {
 public:
  // Waits until no other rewrite of the regular file `path` (links followed) holds it, then
  // holds it: an exclusive advisory lock on the file, taken again on the new file when the one
  // waited for was replaced meanwhile, and where the system grants one a read lease, which
  // another program's open for writing breaks. nullopt when `path` names no regular file (the
  // open that follows refuses it). Throws FileError(name, ...).
  static std::optional<RewriteTurn> Take(const std::filesystem::path& path,
                                         const std::string& name);
  // The same for the entry `leaf` of the directory `dir` (a descriptor the caller keeps open for
  // as long as the turn), a link there not followed; with AT_FDCWD, `leaf` is a path as above.
  static std::optional<RewriteTurn> TakeAt(int dir, const std::string& leaf,
                                           const std::string& name);

  RewriteTurn(RewriteTurn&&) noexcept = default;
  RewriteTurn& operator=(RewriteTurn&&) noexcept = default;

  // Open for reading on the file held.
  int fd() const { return file_.get(); }
  bool leased() const { return leased_; }

  // Throws FileError(name, ...) unless the file read from has `identity` (taken when it was
  // opened): another program replaced it between the turn and the open.
  void ExpectSameFile(const FileIdentity& identity) const;
  // Throws FileError(name, ...) when the path no longer names the file as it stood when the
  // turn was taken (its change time too, which no one can set back), or when the lease was
  // broken: another program opened it for writing.
  void CheckUnchanged() const;
  // The lease part of CheckUnchanged alone: for after a change of this program's own (a second
  // name given to the file changes its change time).
  void CheckLeaseKept() const;

 private:
  RewriteTurn(FileDescriptor file, const struct stat& state, int dir, std::string path,
              std::string name);

  FileDescriptor file_;
  struct stat state_ {};
  int dir_ = AT_FDCWD;
  std::string path_;  // in dir_
  std::string name_;
  bool leased_ = false;
};

}  // namespace kuvane
