/*
 * Turns the inputs into a flat list of jobs in two steps. The first expands each input, walking
 * directories depth first under -r, and records a directory it cannot list as a job with a failure
 * text. The second goes over that list in order, drops files already seen and, with an output
 * directory, throws when two jobs share a relative name.
 */
#include "batch/tree_walk.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "platform/file_io.h"
#include "workfiles/work_file_set.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;

bool Matches(const std::vector<std::string>& globs, const std::string& name) {
  return std::any_of(globs.begin(), globs.end(), [&](const std::string& glob) {
    return ::fnmatch(glob.c_str(), name.c_str(), 0) == 0;
  });
}

bool Chosen(const Options& options, const std::string& name) {
  // Tested before the globs, so no --include can bring these names back.
  if (name == kWorkFile1 || name == kWorkFile2 || AtomicReplace::IsTemporaryName(name))
    return false;
  // --exclude wins over --include; with no --include every remaining name is taken.
  if (Matches(options.exclude, name)) return false;
  return options.include.empty() || Matches(options.include, name);
}

// Joins the way below the walked directory: "a/b" and "c" give "a/b/c".
std::string Below(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}

std::string Joined(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

void Walk(const Options& options, const std::string& dir, const std::string& relative,
          std::vector<FileJob>& jobs) {
  std::error_code error;
  fs::directory_iterator it(dir, error);
  if (error) {
    jobs.push_back({dir, relative, 0, "open: " + error.message()});
    return;
  }
  struct Entry {
    std::string name;
    bool directory;
    std::uint64_t size;
  };
  std::vector<Entry> entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    std::string name = it->path().filename().string();
    struct stat info {};
    // The entry itself: a link is neither a file nor a directory here.
    if (::lstat(Joined(dir, name).c_str(), &info) != 0) continue;  // gone meanwhile
    // Directories are entered without asking the globs, so --exclude "old" does not keep the walk
    // out of a directory of that name.
    if (S_ISDIR(info.st_mode)) {
      entries.push_back({std::move(name), true, 0});
    } else if (S_ISREG(info.st_mode) && Chosen(options, name)) {
      entries.push_back({std::move(name), false, static_cast<std::uint64_t>(info.st_size)});
    }
  }
  // The entries read before the error still become jobs, after this failed one.
  if (error) jobs.push_back({dir, relative, 0, "read: " + error.message()});
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (const Entry& entry : entries) {
    const std::string path = Joined(dir, entry.name);
    if (entry.directory) {
      Walk(options, path, Below(relative, entry.name), jobs);
    } else {
      jobs.push_back({path, Below(relative, entry.name), entry.size, {}});
    }
  }
}

}  // namespace

std::vector<FileJob> CollectJobs(const Options& options) {
  std::vector<FileJob> found;
  for (const std::string& input : options.inputs) {
    struct stat info {};
    // Unlike the walk's lstat this follows links, so a link to a directory named as an input is
    // walked.
    const bool exists = ::stat(input.c_str(), &info) == 0;
    if (options.recursive && exists && S_ISDIR(info.st_mode)) {
      Walk(options, input, {}, found);
    } else {
      // A FILE named itself is converted whatever its name; one that fails says so then.
      const fs::path path(input);
      std::string name = path.filename().string();
      if (name.empty() || name == "." || name == "..")
        name = fs::weakly_canonical(path).filename().string();
      found.push_back({input, name, exists ? static_cast<std::uint64_t>(info.st_size) : 0, {}});
    }
  }

  std::vector<FileJob> jobs;
  std::set<std::pair<dev_t, ino_t>> seen;
  std::map<std::string, std::string> written;  // -O: relative name to the FILE written there
  for (FileJob& job : found) {
    struct stat info {};
    // Device and inode tell files apart, so a hard link or a symbolic link to an earlier file is a
    // duplicate too; the first one found stays.
    if (job.failure.empty() && ::stat(job.path.c_str(), &info) == 0 &&
        !seen.insert({info.st_dev, info.st_ino}).second)
      continue;
    if (options.output_dir && job.failure.empty()) {
      // Comes after the duplicate test, so one file named twice is no clash, while x/a.txt and
      // y/a.txt, both named themselves, share "a.txt" and are refused.
      const auto [it, fresh] = written.emplace(job.relative, job.path);
      if (!fresh)
        throw UsageError(Quoted(it->second) + " and " + Quoted(job.path) +
                         " would both be written to " +
                         Quoted(Joined(*options.output_dir, job.relative)));
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace kuvane::batch
