#include "batch/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <git2.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "batch/backup_names.h"
#include "platform/failure.h"
#include "workfiles/work_file_claim.h"
#include "workfiles/work_file_set.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;

// Directories that hold a version-control system's own files: never entered, whatever
// --hidden says.
constexpr std::string_view kVersionControl[] = {".git", ".hg", ".svn", ".bzr", "_darcs", "CVS"};

bool IsVersionControl(std::string_view name) {
  return std::find(std::begin(kVersionControl), std::end(kVersionControl), name) !=
         std::end(kVersionControl);
}

// `glob` against `path` with FNM_PATHNAME, its first "**" standing in turn for each number of
// directories the path can hold (`levels`), and "**/" for none as well.
bool PathMatches(const std::string& glob, const std::string& path, int levels) {
  const std::size_t at = glob.find("**");
  if (at == std::string::npos) return ::fnmatch(glob.c_str(), path.c_str(), FNM_PATHNAME) == 0;
  const std::string head = glob.substr(0, at);
  const std::string tail = glob.substr(at + 2);
  if (tail.starts_with('/') && (at == 0 || glob[at - 1] == '/') &&
      PathMatches(head + tail.substr(1), path, levels))
    return true;
  std::string stars = "*";
  for (int level = 1; level <= levels; ++level, stars += "/*")
    if (PathMatches(head + stars + tail, path, levels)) return true;
  return false;
}

bool AnyMatches(const std::vector<std::string>& globs, const std::string& name,
                const std::string& relative) {
  return std::any_of(globs.begin(), globs.end(),
                     [&](const std::string& glob) { return GlobMatches(glob, name, relative); });
}

// Joins the way below the walked directory: "a/b" and "c" give "a/b/c".
std::string Below(const std::string& relative, const std::string& name) {
  return relative.empty() ? name : relative + "/" + name;
}

std::string Joined(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

std::string Reason(const char* action, int error) {
  return std::string(action) + ": " + std::strerror(error);
}

// What git ignores in the work tree a directory lies in, as the repository's own ignore files
// and settings say.
class IgnoreRules {
 public:
  explicit IgnoreRules(const std::string& directory) {
    ::git_libgit2_init();
    // Only the ignore rules are read, and nothing the repository names is run: a work tree of
    // another user (root converting a user's tree) is judged by its rules all the same.
    ::git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
    if (::git_repository_open_ext(&repository_, directory.c_str(), 0, nullptr) != 0) {
      repository_ = nullptr;
      return;
    }
    const char* workdir = ::git_repository_workdir(repository_);
    std::error_code error;
    const fs::path top = workdir == nullptr ? fs::path() : fs::canonical(workdir, error);
    const fs::path here = fs::canonical(directory, error);
    if (workdir == nullptr || error) {
      Close();
      return;
    }
    // The way from the top of the work tree to the directory walked.
    const fs::path way = here.lexically_relative(top);
    if (way.empty() || *way.begin() == "..") {
      Close();
      return;
    }
    if (way != ".") prefix_ = way.string() + "/";
  }
  ~IgnoreRules() {
    Close();
    ::git_libgit2_shutdown();
  }
  IgnoreRules(const IgnoreRules&) = delete;
  IgnoreRules& operator=(const IgnoreRules&) = delete;

  // `relative` is below the directory walked. What git cannot judge is not ignored.
  bool Ignored(const std::string& relative, bool directory) const {
    if (repository_ == nullptr) return false;
    const std::string path = prefix_ + relative + (directory ? "/" : "");
    int ignored = 0;
    return ::git_ignore_path_is_ignored(&ignored, repository_, path.c_str()) == 0 && ignored == 1;
  }

 private:
  void Close() {
    if (repository_ != nullptr) ::git_repository_free(repository_);
    repository_ = nullptr;
  }

  git_repository* repository_ = nullptr;
  std::string prefix_;
};

using Identity = std::pair<dev_t, ino_t>;

// How many directories the walk keeps open for the conversions after it: a part of the
// descriptors the process may hold, so that the passes and the replacements have theirs. The
// others are opened again from the nearest one kept when their files' turn comes.
std::size_t DirectoriesToKeep() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur) / 4, 1, 256);
}

struct Walker {
  const Options& options;
  std::optional<Identity> output_dir;  // -O, when it is there already
  const IgnoreRules* ignore = nullptr;
  std::vector<FileJob>& jobs;
  // How much of a way below the FILE lies above the work tree `ignore` is of: "vendor/lib/"
  // for a repository of its own found there.
  std::size_t ignore_from = 0;
  std::size_t keep = DirectoriesToKeep();  // directories that may yet be kept open

  bool Ignored(const std::string& relative, bool directory) const {
    return ignore != nullptr && ignore->Ignored(relative.substr(ignore_from), directory);
  }

  void Fail(const std::string& path, const std::string& relative, std::string reason) {
    FileJob job;
    job.path = path;
    job.relative = relative;
    job.failure = std::move(reason);
    jobs.push_back(std::move(job));
  }

  bool Enters(const std::string& name, const std::string& relative, const struct stat& info) {
    if (IsVersionControl(name)) return false;
    if (name.starts_with('.') && !options.hidden) return false;
    if (output_dir == Identity{info.st_dev, info.st_ino}) return false;
    if (AnyMatches(options.exclude_dir, name, relative)) return false;
    return !Ignored(relative, true);
  }

  bool Chooses(const std::string& name, const std::string& relative,
               const std::set<std::string, std::less<>>& siblings) {
    if (IsWorkFileName(name) || AtomicReplace::IsTemporaryName(name)) return false;
    // The originals --backup kept, by this run or an earlier one, are not converted again.
    if (IsBackupName(name, siblings, options.backup_suffix.value_or(""))) return false;
    // A submodule's .git is a file that names its repository.
    if (IsVersionControl(name)) return false;
    if (name.starts_with('.') && !options.hidden) return false;
    if (AnyMatches(options.exclude, name, relative)) return false;
    if (!options.include.empty() && !AnyMatches(options.include, name, relative)) return false;
    return !Ignored(relative, false);
  }

  // Walks the open directory `fd`, which it takes, found at `path`, `relative` below the FILE,
  // and held as `here`. Every name is looked at through the directory's descriptor, so no path
  // grows too long at any depth.
  void Walk(int fd, const std::string& path, const std::string& relative,
            const std::shared_ptr<HeldDirectory>& here) {
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
      Fail(path, relative, Reason("open", errno));
      ::close(fd);
      return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, ::closedir);
    const int dir = ::dirfd(listing);
    std::vector<std::string> names;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(listing);
      if (entry == nullptr) {
        if (errno != 0) Fail(path, relative, Reason("read", errno));
        break;
      }
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    const std::set<std::string, std::less<>> siblings(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string entry_path = Joined(path, name);
      const std::string below = Below(relative, name);
      struct stat info {};
      // The entry itself: a link is neither a file nor a directory here.
      if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) Fail(entry_path, below, Reason("stat", errno));  // else gone
        continue;
      }
      if (S_ISDIR(info.st_mode)) {
        if (!Enters(name, below, info)) continue;
        const int sub =
            ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
          if (errno != ENOENT) Fail(entry_path, below, Reason("open", errno));
          continue;
        }
        const auto held = std::make_shared<HeldDirectory>(here, name, entry_path, info);
        // A work tree of its own (a submodule, a vendored repository) is judged by its own
        // rules, as git does.
        struct stat mark {};
        if (!options.no_ignore && ::fstatat(sub, ".git", &mark, AT_SYMLINK_NOFOLLOW) == 0) {
          const IgnoreRules own(entry_path);
          const IgnoreRules* outer = ignore;
          const std::size_t outer_from = ignore_from;
          ignore = &own;
          ignore_from = below.size() + 1;
          Walk(sub, entry_path, below, held);
          ignore = outer;
          ignore_from = outer_from;
        } else {
          Walk(sub, entry_path, below, held);
        }
      } else if (S_ISREG(info.st_mode) && Chooses(name, below, siblings)) {
        FileJob job;
        job.path = entry_path;
        job.relative = below;
        job.size = static_cast<std::uint64_t>(info.st_size);
        if (!here->kept() && keep != 0) {
          const int copy = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
          if (copy >= 0) {
            here->Keep(FileDescriptor(copy));
            --keep;
          }
        }
        job.directory = here;
        job.name = name;
        job.device = info.st_dev;
        job.inode = info.st_ino;
        jobs.push_back(std::move(job));
      }
    }
  }
};

// The entry `suffix` names beside the job's file (the file itself when empty), looked at where
// the walk found it; false when there is none.
bool StatBeside(const FileJob& job, const std::string& suffix, struct stat& info) {
  if (!job.directory) return ::stat((job.path + suffix).c_str(), &info) == 0;
  try {
    const FileDescriptor directory = job.directory->Open();
    return ::fstatat(directory.get(), (job.name + suffix).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  } catch (const FileError&) {
    return false;  // the conversion names what became of the directory
  }
}

// A file where --backup keeps another input's original is not converted: its own text would be
// lost or kept depending on which of the two came first.
void RefuseBackupTargets(const Options& options, std::vector<FileJob>& jobs) {
  if (!options.in_place || !options.backup_suffix) return;
  std::map<Identity, std::string> targets;  // the file at a backup name, to the input kept there
  for (const FileJob& job : jobs) {
    struct stat info {};
    if (job.failure.empty() && StatBeside(job, *options.backup_suffix, info))
      targets.emplace(Identity{info.st_dev, info.st_ino}, job.path);
  }
  for (FileJob& job : jobs) {
    struct stat info {};
    if (!job.failure.empty() || !StatBeside(job, "", info)) continue;
    const auto it = targets.find(Identity{info.st_dev, info.st_ino});
    if (it != targets.end())
      job.failure = "the backup name of " + Quoted(it->second) + ", not converted";
  }
}

}  // namespace

FileDescriptor OpenJobFile(const FileJob& job, bool regular_only) {
  if (!job.directory)
    return regular_only ? OpenRegularFile(job.path, "open") : OpenFile(job.path, O_RDONLY, "open");
  const FileDescriptor directory = job.directory->Open();
  return OpenRegularFileAt(directory.get(), job.name, job.path, "open");
}

bool GlobMatches(const std::string& glob, const std::string& name, const std::string& relative) {
  if (glob.find('/') == std::string::npos) return ::fnmatch(glob.c_str(), name.c_str(), 0) == 0;
  const int levels = static_cast<int>(std::count(relative.begin(), relative.end(), '/')) + 1;
  return PathMatches(glob, relative, levels);
}

std::vector<FileJob> CollectJobs(const Options& options) {
  std::optional<Identity> output_dir;
  if (struct stat info{}; options.output_dir && ::stat(options.output_dir->c_str(), &info) == 0)
    output_dir = Identity{info.st_dev, info.st_ino};

  std::vector<FileJob> found;
  for (const std::string& input : options.inputs) {
    struct stat info {};
    const bool exists = ::stat(input.c_str(), &info) == 0;
    if (options.recursive && exists && S_ISDIR(info.st_mode)) {
      if (output_dir == Identity{info.st_dev, info.st_ino}) continue;
      const int fd = ::open(input.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) {
        FileJob job;
        job.path = input;
        job.failure = Reason("open", errno);
        found.push_back(std::move(job));
        continue;
      }
      std::optional<IgnoreRules> ignore;
      if (!options.no_ignore) ignore.emplace(input);
      Walker walker{options, output_dir, ignore ? &*ignore : nullptr, found};
      const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (copy < 0) {
        FileJob job;
        job.path = input;
        job.failure = Reason("open", errno);
        found.push_back(std::move(job));
        ::close(fd);
        continue;
      }
      // Kept open only when it holds files itself, as any directory below.
      auto top = std::make_shared<HeldDirectory>(FileDescriptor(copy), input);
      top->Keep(FileDescriptor());
      walker.Walk(fd, input, {}, top);
    } else {
      // A FILE named itself is converted whatever its name; one that fails says so then.
      const fs::path path(input);
      std::string name = path.filename().string();
      if (name.empty() || name == "." || name == "..")
        name = fs::weakly_canonical(path).filename().string();
      FileJob job;
      job.path = input;
      job.relative = name;
      job.size = exists ? static_cast<std::uint64_t>(info.st_size) : 0;
      job.named = true;
      found.push_back(std::move(job));
    }
  }

  std::vector<FileJob> jobs;
  std::set<Identity> seen;
  std::map<std::string, std::string> written;  // -O: relative name to the FILE written there
  for (FileJob& job : found) {
    struct stat info {};
    if (job.failure.empty() && job.directory) {
      if (!seen.insert({job.device, job.inode}).second) continue;
    } else if (job.failure.empty() && ::stat(job.path.c_str(), &info) == 0 &&
               !seen.insert({info.st_dev, info.st_ino}).second) {
      continue;
    }
    if (options.output_dir && job.failure.empty()) {
      const auto [it, fresh] = written.emplace(job.relative, job.path);
      if (!fresh)
        throw UsageError(Quoted(it->second) + " and " + Quoted(job.path) +
                         " would both be written to " +
                         Quoted(Joined(*options.output_dir, job.relative)));
    }
    jobs.push_back(std::move(job));
  }
  RefuseBackupTargets(options, jobs);
  return jobs;
}

}  // namespace kuvane::batch
