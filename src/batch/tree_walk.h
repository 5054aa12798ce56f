#pragma once

// The files one call converts: its FILE arguments in order, a directory under -r standing for
// the regular files below it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/held_directory.h"
#include "batch/options.h"
#include "platform/file_io.h"

namespace kuvane::batch {

struct FileJob {
  std::string path;        // as named on the command line, or found below a directory named
  std::string relative;    // below the directory it was found in; a FILE named itself: its name
  std::uint64_t size = 0;  // as the walk found it, for the progress line
  // Not empty when the walk could not look into a directory or at an entry: the reason, and
  // the job fails.
  std::string failure;
  bool named = false;  // a FILE of the command line, not one found below a directory
  // A file found below a directory: the directory it was found in and its name there. It is
  // reached through that directory alone, never by its path again, so that a symbolic link put
  // in place of it or of a directory on its way while the run works is not followed.
  std::shared_ptr<const HeldDirectory> directory;
  std::string name;
  dev_t device = 0;  // as the walk found it, so that a file found twice is converted once
  ino_t inode = 0;
};

// Opens the file of `job` to read it: through its directory, refusing a link at its name and
// anything but a regular file; a FILE named itself by its path, as OpenRegularFile does with
// `regular_only`. Throws FileError naming job.path.
FileDescriptor OpenJobFile(const FileJob& job, bool regular_only);

// The jobs of `options`, in argument order, the files of a directory sorted by name. Below a
// directory: symbolic links are not followed; version-control directories, the -O directory
// and what --exclude-dir names are not entered; hidden entries (without --hidden) and what git
// ignores (without --no-ignore) are passed by; work files and the temporary files of an atomic
// replacement are skipped; --include and --exclude choose among the files found. An entry the
// walk cannot look at is a job that fails, naming it. A file named twice (by any path) is
// converted once. Throws UsageError when two files would be written to the same file of the -O
// directory.
std::vector<FileJob> CollectJobs(const Options& options);

// Whether `glob` chooses the entry `name` at `relative` below the directory walked: a glob
// holding a / is matched against `relative` (a "**" standing for any number of directories),
// any other against `name`.
bool GlobMatches(const std::string& glob, const std::string& name, const std::string& relative);

}  // namespace kuvane::batch
