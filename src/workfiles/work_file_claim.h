#pragma once

// The work files of one window: a pair of names in the source file's directory that no other
// window uses. The first window in a directory gets ___WORK1.TMP and ___WORK2.TMP, the next one
// ___WORK3.TMP and ___WORK4.TMP, and so on. A pair is held by a lock on the directory for as
// long as the claim lives, so a pair whose lock is free belongs to no running window.
//
// Work files are always created new (exclusively, never through a link, readable by the owner
// only) and a file of someone else's at a work file's name is never opened: it is removed with
// the user's leave, or the claim is given up. A work file is reached by its name only when it
// is created: the claim keeps the descriptor it was created with, and every later read goes
// through that descriptor, so that a link or another file put at the name meanwhile by anyone
// who can write the directory is never read. Removal takes the name away only while it still
// leads to the file the claim created.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/file_io.h"
#include "workfiles/byte_stream.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

inline constexpr int kWorkFilePairs = 50;

// Whether `title` is a work file's name: "___WORK" and a number and ".TMP".
bool IsWorkFileName(const std::string& title);

// What Take asks and tells the one who claims, so that the claim itself asks no one.
struct ClaimQuestions {
  // A file stands at `path`, one of the pair's names: true lets it be removed.
  std::function<bool(const std::string& path)> may_remove_leftover;
  // Every pair in the directory is held by a running window.
  std::function<void()> all_in_use;
};

class WorkFileClaim {
 public:
  // Claims the first pair in `directory` (ending with '/') that no running window holds. A file
  // already at one of its names is a leftover of an earlier run: `questions` asks whether it
  // may be removed; No gives up the claim (nullptr) with nothing touched. When every pair is
  // held `questions` is told so, and there is no claim either. Throws FileError when the
  // directory cannot be opened or locked or a leftover cannot be removed.
  static std::shared_ptr<WorkFileClaim> Take(const std::string& directory,
                                             const ClaimQuestions& questions);

  // Removes the files it created that are still there and lets the pair go.
  ~WorkFileClaim();
  WorkFileClaim(const WorkFileClaim&) = delete;
  WorkFileClaim& operator=(const WorkFileClaim&) = delete;

  const std::string& first() const { return names_[0]; }
  const std::string& second() const { return names_[1]; }

  // Creates `path`, one of the pair, new and empty, and returns a descriptor to write it through
  // (a duplicate of the one the claim keeps, sharing its offset): the claim's own earlier file
  // of that name is removed first; anything else there makes it fail. Throws FileError.
  FileDescriptor Create(const std::string& path);
  // The descriptor the claim keeps of `path`, one of the pair that it created and still holds,
  // readable and valid while the claim lives; -1 for any other path.
  int Descriptor(const std::string& path) const;
  // Lets go of `path` if this claim created it: its descriptor is closed, and its name removed
  // if it still leads to that file. A name already gone is no error; a name that leads to
  // another file now (put there by someone else) is left as it is, with EEXIST. Returns 0 or
  // the error number; the file is let go either way but for a failed unlink.
  int Remove(const std::string& path) noexcept;
  // Removes both; returns 0 or the first error number.
  int RemoveAll() noexcept;

 private:
  WorkFileClaim(FileDescriptor directory, off_t pair, const std::string& path);
  int Index(const std::string& path) const;

  FileDescriptor directory_;  // open while the claim lives: it holds the pair's lock
  std::string names_[2];
  std::string leaves_[2];    // the names within directory_
  FileDescriptor files_[2];  // the files created, open while they are held
};

// Creates `path`, one of the pair that the set's claim holds, as WorkFileClaim::Create does.
// Throws FileError, also when the set holds no claim.
FileDescriptor CreateWorkFile(const WorkFileSet& files, const std::string& path);

// How to read `path`, a work file of the set or its source: a work file through the descriptor
// its claim keeps, never by its name; the source by its path. Throws FileError(path, "open",
// ENOENT) for a name of the claim's pair that holds no file of it.
FileToRead FileToReadOf(const WorkFileSet& files, const std::string& path);

}  // namespace kuvane
