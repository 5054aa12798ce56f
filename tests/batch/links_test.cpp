// The real kuvane-batch on trees whose names change under it: a directory or a file of the tree
// swapped for a symbolic link between the walk and the conversions, and links or pipes already
// waiting in the -O directory. Whatever stands there, no file outside the tree or the -O
// directory changes, and nothing waits forever.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;
using kuvane::testing::Put;
using kuvane::testing::ReadFileBytes;
using kuvane::testing::TempDir;
using kuvane::testing::WriteFileBytes;

using Result = kuvane::testing::Outcome;

constexpr char kTabbed[] = "x\ty\r\n";
constexpr char kCommas[] = "x,y\r\n";

// A run that waits longer than this is stuck: SIGALRM ends it, and its status says so.
constexpr unsigned kStuckSeconds = 20;

// Every entry below `root`: a file by its bytes, a link by where it leads, anything else by its
// kind, so that a file written, made, removed or swapped shows.
std::map<std::string, std::string> Entries(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_symlink())
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      entries[name] = ReadFileBytes(entry.path().string());
    else
      entries[name] = entry.is_directory() ? "directory" : "other";
  }
  return entries;
}

struct Run {
  std::vector<std::string> args;
  // Runs in the test once the walk is over and before a file is converted.
  std::function<void()> after_walk = {};
  rlim_t descriptors = 0;  // the child's limit on open descriptors; 0: as it is
};

// Runs kuvane-batch in `dir`, one file at a time. With `after_walk` the run is held between its
// walk and its conversions through the FIFO its test build waits on.
Result RunBatch(const TempDir& dir, const Run& run) {
  const std::string fifo = (dir.path() / ".after-walk").string();
  std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (dir.path() / ".config").string(),
                                          "HOME=" + dir.path().string(), "LC_ALL=C.UTF-8",
                                          "PATH=/usr/bin:/bin"};
  if (run.after_walk) {
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    environment.push_back("KUVANE_TEST_AFTER_WALK=" + fifo);
  }
  std::vector<std::string> args = run.args;
  args.insert(args.begin(), "-j1");
  const kuvane::testing::Command command{KUVANE_BATCH_PROGRAM, std::move(args),
                                         std::move(environment)};
  const rlim_t descriptors = run.descriptors;
  const std::string cwd = dir.path().string();
  const Result result = kuvane::testing::Run(
      command, dir.path(),
      [&cwd, descriptors] {
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::alarm(kStuckSeconds);
        if (descriptors != 0) {
          const struct rlimit limit { descriptors, descriptors };
          if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
        }
      },
      [&] {
        if (!run.after_walk) return;
        // The child opens the FIFO to read once its walk is done; until then there is no reader.
        int fd = -1;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(kStuckSeconds);
        while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               errno == ENXIO && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(fd, 0) << "the run never reached the end of its walk";
        run.after_walk();
        ::close(fd);
      });
  fs::remove(fifo);
  return result;
}

// A tree of twenty directories with a file each, and a directory outside it holding files of
// the same names, which a link swapped in would lead the run to.
struct Fixture {
  TempDir dir;
  fs::path tree = dir.path() / "tree";
  fs::path outside = dir.path() / "outside";

  Fixture() {
    for (int i = 0; i < 20; ++i) {
      const std::string name = (i < 10 ? "d0" : "d") + std::to_string(i);
      Put(tree / name / "f.txt", kTabbed);
    }
    Put(outside / "f.txt", kTabbed);
    Put(outside / "victim.txt", kTabbed);
  }

  // Moves the directory `name` of the tree to `moved` (still in the tree) and puts a link to
  // the outside directory in its place.
  void SwapDirectory(const std::string& name, const std::string& moved) const {
    fs::rename(tree / name, tree / moved);
    fs::create_directory_symlink(outside, tree / name);
  }
};

TEST(BatchLinks, InPlaceFollowsNoLinkSwappedInAfterTheWalk) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;  // options besides --in-place
    std::function<void(const Fixture&)> swap;
    rlim_t descriptors;
    int status;
    const char* message;       // in the error lines; "" for none
    const char* moved_result;  // what tree/moved/f.txt holds after the run; "" for no file
  };
  const Case cases[] = {
      // The directory the walk held is converted where it went: it is still the tree's.
      {"a directory held open, swapped for a link",
       {},
       [](const Fixture& f) { f.SwapDirectory("d00", "moved"); },
       0,
       0,
       "",
       kCommas},
      {"the same with a backup, kept beside the file",
       {"--backup"},
       [](const Fixture& f) { f.SwapDirectory("d00", "moved"); },
       0,
       0,
       "",
       kCommas},
      {"a directory read through again, swapped for a link",
       {},
       [](const Fixture& f) { f.SwapDirectory("d19", "moved"); },
       64,
       1,
       "tree/d19: replaced by a symbolic link",
       kTabbed},
      {"a directory read through again, swapped for another directory",
       {},
       [](const Fixture& f) {
         fs::rename(f.tree / "d19", f.tree / "moved");
         Put(f.tree / "d19" / "f.txt", kTabbed);
       },
       64,
       1,
       "tree/d19: replaced by another directory",
       kTabbed},
      {"a file swapped for a link to a file outside",
       {},
       [](const Fixture& f) {
         fs::rename(f.tree / "d05" / "f.txt", f.tree / "moved");
         fs::create_symlink(f.outside / "victim.txt", f.tree / "d05" / "f.txt");
       },
       0,
       1,
       "tree/d05/f.txt: is a symbolic link; not followed",
       kTabbed},
      {"a file swapped for a FIFO",
       {},
       [](const Fixture& f) {
         fs::rename(f.tree / "d05" / "f.txt", f.tree / "moved");
         ::mkfifo((f.tree / "d05" / "f.txt").c_str(), 0600);
       },
       0,
       1,
       "tree/d05/f.txt: not a regular file",
       kTabbed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Fixture f;
    const auto outside = Entries(f.outside);
    std::vector<std::string> args = {"--tabs-to-commas", "--in-place", "-r"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back("tree");
    const Result r = RunBatch(f.dir, {args, [&] { c.swap(f); }, c.descriptors});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.message != '\0') {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(Entries(f.outside), outside);
    const fs::path moved =
        fs::is_directory(f.tree / "moved") ? f.tree / "moved" / "f.txt" : f.tree / "moved";
    EXPECT_EQ(ReadFileBytes(moved.string()), c.moved_result);
    if (!c.extra.empty()) {
      EXPECT_EQ(ReadFileBytes((f.tree / "moved" / "f.txt~").string()), kTabbed);
    }
    // Every other file is converted, directories read through again among them.
    EXPECT_EQ(ReadFileBytes((f.tree / "d01" / "f.txt").string()), kCommas);
    EXPECT_EQ(ReadFileBytes((f.tree / "d18" / "f.txt").string()), kCommas);
  }
}

TEST(BatchLinks, ACompareReadsNoFileThroughALinkSwappedIn) {
  // Nothing is written here, so only the read can go astray: the diff would show the file
  // outside.
  const Fixture f;
  Put(f.outside / "victim.txt", "secret\tline\r\n");
  const Result r =
      RunBatch(f.dir, {{"--tabs-to-commas", "--diff", "-r", "tree"}, [&] {
                         fs::remove(f.tree / "d05" / "f.txt");
                         fs::create_symlink(f.outside / "victim.txt", f.tree / "d05" / "f.txt");
                       }});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("tree/d05/f.txt: is a symbolic link; not followed"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("secret"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("+x,y"), std::string::npos) << r.out;
}

TEST(BatchLinks, OutputDirectoryWritesOnlyInsideIt) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& out, const fs::path& elsewhere)> prepare;
    const char* message;
  };
  const Case cases[] = {
      {"a link to a directory elsewhere",
       [](const fs::path& out, const fs::path& elsewhere) {
         fs::create_directory_symlink(elsewhere, out / "sub");
       },
       "out/sub: is a symbolic link; not followed"},
      {"a link to a file elsewhere",
       [](const fs::path& out, const fs::path& elsewhere) {
         fs::create_directories(out / "sub");
         fs::create_symlink(elsewhere / "victim.txt", out / "sub" / "c.txt");
       },
       "out/sub/c.txt: is a symbolic link; not followed"},
      {"a link to a file not there yet",
       [](const fs::path& out, const fs::path& elsewhere) {
         fs::create_directories(out / "sub");
         fs::create_symlink(elsewhere / "new.txt", out / "sub" / "c.txt");
       },
       "out/sub/c.txt: is a symbolic link; not followed"},
      {"a FIFO, which would wait for a reader forever",
       [](const fs::path& out, const fs::path&) {
         fs::create_directories(out / "sub");
         ::mkfifo((out / "sub" / "c.txt").c_str(), 0600);
       },
       "out/sub/c.txt: not a regular file"},
      {"a file where a directory must be",
       [](const fs::path& out, const fs::path&) { Put(out / "sub", "a file"); },
       "out/sub: not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    Put(dir.path() / "tree" / "a.txt", kTabbed);
    Put(dir.path() / "tree" / "sub" / "c.txt", kTabbed);
    const fs::path out = dir.path() / "out";
    const fs::path elsewhere = dir.path() / "elsewhere";
    Put(elsewhere / "victim.txt", kTabbed);
    fs::create_directories(out);
    c.prepare(out, elsewhere);
    const auto before = Entries(elsewhere);
    const auto sub = Entries(out);
    const Result r = RunBatch(dir, {{"--tabs-to-commas", "-r", "tree", "-O", "out"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Entries(elsewhere), before);
    // The other result is written all the same, and what stood in the way is left as it was.
    EXPECT_EQ(ReadFileBytes((out / "a.txt").string()), kCommas);
    auto after = Entries(out);
    after.erase("a.txt");
    EXPECT_EQ(after, sub);
  }
}

TEST(BatchLinks, OutputDirectoryGivenByALinkIsUsed) {
  // The -O directory is where the user said, through a link of the path given; below it no link
  // is followed. Named FILEs go there the same way.
  const TempDir dir;
  Put(dir.path() / "a.txt", kTabbed);
  fs::create_directories(dir.path() / "real-out");
  fs::create_directory_symlink(dir.path() / "real-out", dir.path() / "out");
  const Result r = RunBatch(dir, {{"--tabs-to-commas", "a.txt", "-O", "out"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes((dir.path() / "real-out" / "a.txt").string()), kCommas);
}

}  // namespace
}  // namespace kuvane::batch
