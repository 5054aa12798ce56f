#pragma once

// The files one call converts: its FILE arguments in order, a directory under -r standing for
// the regular files below it.

#include <cstdint>
#include <string>
#include <vector>

#include "batch/options.h"

namespace kuvane::batch {

struct FileJob {
  std::string path;        // as named on the command line, or found below a directory named
  std::string relative;    // below the directory it was found in; a FILE named itself: its name
  std::uint64_t size = 0;  // as the walk found it, for the progress line
  // Not empty when the walk could not look into a directory: the reason, and the job fails.
  std::string failure;
};

// The jobs of `options`, in argument order, the files of a directory sorted by name. Symbolic
// links below a directory are not followed; work files and the temporary files of an atomic
// replacement are skipped; --include and --exclude choose among the files found. A file named
// twice (by any path) is converted once. Throws UsageError when two files would be written to
// the same file of the -O directory.
std::vector<FileJob> CollectJobs(const Options& options);

}  // namespace kuvane::batch
