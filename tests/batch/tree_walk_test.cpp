// What the real kuvane-batch -r walks into on the trees people have: git work trees and other
// version control, binary files, filters that choose nothing, entries it cannot read, paths
// deeper than PATH_MAX, an output directory inside the tree, and recipes that are no file.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;
using kuvane::testing::Put;
using kuvane::testing::Tree;
using namespace std::string_literals;
using kuvane::testing::ReadFileBytes;
using kuvane::testing::TempDir;
using kuvane::testing::WriteFileBytes;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

struct Child {
  std::vector<std::string> args;
  fs::path cwd;
  std::string stdin_bytes;
  std::optional<uid_t> user;  // run as this user (and its group), from root
  gid_t group = 0;
};

// Runs kuvane-batch as a child process; one that hangs is ended by SIGALRM after 20 s.
Result RunBatch(const TempDir& dir, const Child& run) {
  const std::string in_path = dir.File(".stdin");
  const std::string out_path = dir.File(".stdout");
  const std::string err_path = dir.File(".stderr");
  WriteFileBytes(in_path, run.stdin_bytes);
  std::vector<std::string> argv_strings{KUVANE_BATCH_PROGRAM};
  argv_strings.insert(argv_strings.end(), run.args.begin(), run.args.end());
  std::vector<std::string> env_strings = {"XDG_CONFIG_HOME=" + (dir.path() / ".config").string(),
                                          "HOME=" + dir.path().string(), "LC_ALL=C.UTF-8",
                                          "PATH=/usr/bin:/bin"};
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (!run.cwd.empty() && ::chdir(run.cwd.c_str()) != 0) ::_exit(126);
    if (run.user && (::setgid(run.group) != 0 || ::setuid(*run.user) != 0)) ::_exit(125);
    ::alarm(20);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  Result r;
  r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  r.out = ReadFileBytes(out_path);
  r.err = ReadFileBytes(err_path);
  return r;
}

Result RunBatch(const TempDir& dir, std::vector<std::string> args, const fs::path& cwd = {}) {
  return RunBatch(dir, Child{std::move(args), cwd, {}, std::nullopt});
}

// The lines of `text`, as a set.
std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// Runs a shell command in `cwd`; true when it succeeds.
bool Shell(const fs::path& cwd, const std::string& command) {
  const std::string line = "cd '" + cwd.string() + "' && " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

constexpr char kTabbed[] = "a\tb\r\n";
constexpr char kExpanded[] = "a   b\r\n";

class GitTree : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Shell(dir_.path(), "git --version")) GTEST_SKIP() << "git is not installed";
    root_ = dir_.path() / "work";
    Put(root_ / ".gitignore", "*.log\nbuild/\n");
    Put(root_ / "a.txt", kTabbed);
    Put(root_ / "sub" / "b.txt", kTabbed);
    Put(root_ / "sub" / "kept.log", kTabbed);
    Put(root_ / "build" / "c.txt", kTabbed);
    Put(root_ / ".hidden.txt", kTabbed);
    Put(root_ / ".config" / "d.txt", kTabbed);
    // The other systems' directories hold text a pass would change.
    for (const char* other : {".hg", ".svn", ".bzr", "_darcs", "CVS"})
      Put(root_ / other / "entries", kTabbed);

    ASSERT_TRUE(Shell(root_, "HOME='" + dir_.path().string() +
                                 "' git init -q . && git add -A -f && git -c user.name=t "
                                 "-c user.email=t@example.org commit -q -m first"));
    // A submodule's .git is a file naming its repository.
    Put(root_ / "module" / ".git", "gitdir:\t../.git/modules/module\n");
    Put(root_ / "module" / "e.txt", kTabbed);
  }

  // The bytes of every file that must stay, .git's above all.
  std::map<std::string, std::string> Kept() const {
    std::map<std::string, std::string> kept;
    for (const auto& [path, bytes] : Tree(root_))
      if (!path.ends_with(".txt") || path.starts_with(".git/")) kept[path] = bytes;
    return kept;
  }

  TempDir dir_;
  fs::path root_;
};

TEST_F(GitTree, InPlaceLeavesTheRepositoryIgnoredAndHiddenFilesAlone) {
  const auto before = Tree(root_);
  const auto kept = Kept();
  const Result r = RunBatch(dir_, {"--expand-tabs=4", "-r", "--in-place", "."}, root_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(Kept(), kept);
  EXPECT_TRUE(Shell(root_, "git fsck --strict --no-dangling"));
  auto expected = before;
  expected["a.txt"] = kExpanded;
  expected["sub/b.txt"] = kExpanded;
  expected["module/e.txt"] = kExpanded;
  EXPECT_EQ(Tree(root_), expected);  // build/c.txt ignored, .hidden.txt and .config hidden
}

TEST_F(GitTree, TheFlagsTakeIgnoredAndHiddenFilesButNeverVersionControl) {
  const auto kept = Kept();
  struct Case {
    std::vector<std::string> flags;
    std::set<std::string> changed;
  };
  const Case cases[] = {
      {{"--no-ignore"},
       {"./a.txt", "./module/e.txt", "./build/c.txt", "./sub/b.txt", "./sub/kept.log"}},
      {{"--hidden"},
       {"./.config/d.txt", "./.hidden.txt", "./a.txt", "./module/e.txt", "./sub/b.txt"}},
      {{"--hidden", "--no-ignore"},
       {"./.config/d.txt", "./.hidden.txt", "./a.txt", "./module/e.txt", "./build/c.txt",
        "./sub/b.txt", "./sub/kept.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.front() + (c.flags.size() > 1 ? " " + c.flags.back() : ""));
    std::vector<std::string> args = {"--expand-tabs=4", "-r", "--check", "."};
    args.insert(args.begin(), c.flags.begin(), c.flags.end());
    const Result r = RunBatch(dir_, args, root_);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Lines(r.out), c.changed);
  }
  // Written too: the repository and the other systems' files stay as they were.
  const Result r = RunBatch(
      dir_, {"--hidden", "--no-ignore", "--expand-tabs=4", "-r", "--in-place", "."}, root_);
  EXPECT_EQ(r.status, 0) << r.err;
  auto expected = kept;
  expected.erase("sub/kept.log");
  auto now = Kept();
  now.erase("sub/kept.log");
  EXPECT_EQ(now, expected);
  EXPECT_EQ(ReadFileBytes((root_ / "sub" / "kept.log").string()), kExpanded);
  EXPECT_TRUE(Shell(root_, "git fsck --strict --no-dangling"));
}

// Root converting a user's work tree, as an administrator's script does, keeps to its rules.
TEST_F(GitTree, AnotherUsersWorkTreeKeepsItsRules) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the tree to another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  ASSERT_TRUE(Shell(root_, "chown -R nobody ."));
  const Result r = RunBatch(dir_, {"--expand-tabs=4", "-r", "--check", "."}, root_);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Lines(r.out), (std::set<std::string>{"./a.txt", "./module/e.txt", "./sub/b.txt"}));
}

// A directory below the top of the work tree is judged by the rules of the whole tree, and a
// tree outside any repository by none.
TEST_F(GitTree, TheRulesHoldForADirectoryBelowTheTopAndNotOutsideTheRepository) {
  Put(root_ / "sub" / ".gitignore", "b.txt\n");
  Result r = RunBatch(dir_, {"--expand-tabs=4", "-r", "--check", "sub"}, root_);
  EXPECT_EQ(r.status, 3) << r.err;  // b.txt and kept.log ignored: no file left
  EXPECT_NE(r.err, "");
  r = RunBatch(dir_, {"--expand-tabs=4", "-r", "--check", "work/sub/"}, dir_.path());
  EXPECT_EQ(r.status, 3) << r.err;

  fs::copy(root_ / "sub", dir_.path() / "plain");
  r = RunBatch(dir_, {"--expand-tabs=4", "-r", "--check", "plain"}, dir_.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Lines(r.out), (std::set<std::string>{"plain/b.txt", "plain/kept.log"}));
}

// A repository inside the work tree (a submodule, a vendored one) follows its own rules alone,
// as git does.
TEST_F(GitTree, ANestedRepositoryIsJudgedByItsOwnRules) {
  const fs::path lib = root_ / "vendor" / "lib";
  Put(lib / ".gitignore", "skip.txt\n");
  Put(lib / "skip.txt", kTabbed);
  Put(lib / "kept.log", kTabbed);  // ignored by the outer rules, not by its own
  Put(lib / "build" / "e.txt", kTabbed);
  ASSERT_TRUE(Shell(lib, "git init -q . && git add -A"));
  const auto index = ReadFileBytes((lib / ".git" / "index").string());
  const Result r = RunBatch(dir_, {"--expand-tabs=4", "-r", "--check", "."}, root_);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::set<std::string>{"./a.txt", "./module/e.txt", "./sub/b.txt",
                                   "./vendor/lib/build/e.txt", "./vendor/lib/kept.log"}));
  EXPECT_EQ(ReadFileBytes((lib / ".git" / "index").string()), index);
}

// A PNG, a gzip file and an executable: each holds a NUL and a Ctrl-Z with bytes after it.
std::map<std::string, std::string> BinaryFiles() {
  std::map<std::string, std::string> files;
  files["image.png"] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\tdata"s;
  files["notes.txt.gz"] = "\x1f\x8b\x08\0\0\0\0\0\0\x03\x1a\tpacked\r\n"s;
  files["program"] = ReadFileBytes("/bin/true");
  return files;
}

TEST(BatchBinaryFiles, AWalkSkipsThemNamingEachAndConvertsTheText) {
  TempDir dir;
  const fs::path root = dir.path() / "tree";
  for (const auto& [name, bytes] : BinaryFiles()) Put(root / "bin" / name, bytes);
  Put(root / "padded.txt", std::string(kTabbed) + "\x1a\x1a\x1a\r\n\x1a");  // old padding
  Put(root / "utf16.txt", "\xFF\xFE\t\0a\0\r\0\n\0"s);
  const Result r =
      RunBatch(dir, {"--from=auto", "--expand-tabs=4", "-r", "--in-place", root.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const auto& [name, bytes] : BinaryFiles()) {
    EXPECT_EQ(ReadFileBytes((root / "bin" / name).string()), bytes) << name;
    EXPECT_NE(r.err.find((root / "bin" / name).string() + ": "), std::string::npos) << r.err;
  }
  EXPECT_EQ(Lines(r.err).size(), BinaryFiles().size()) << r.err;
  EXPECT_EQ(ReadFileBytes((root / "padded.txt").string()), kExpanded);
  // UTF-16 holds NULs in its characters: it is converted, not skipped.
  EXPECT_EQ(ReadFileBytes((root / "utf16.txt").string()), "\xFF\xFE \0 \0 \0 \0a\0\r\0\n\0"s);

  // Counted as no file converted.
  const Result stats =
      RunBatch(dir, {"--stats", "--exclude=utf16.txt", "-r", "--check", root.string()});
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.err.find("total (1 files)"), std::string::npos) << stats.err;

  // --text converts them all the same: text mode ends each at its first Ctrl-Z.
  const Result t = RunBatch(dir, {"--text", "-r", "--in-place", (root / "bin").string()});
  EXPECT_EQ(t.status, 0) << t.err;
  EXPECT_EQ(ReadFileBytes((root / "bin" / "image.png").string()), "\x89PNG\r\n");
}

// Which bytes make a file binary, judged over the whole file, named on the command line.
TEST(BatchBinaryFiles, ANamedFileThatLooksBinaryFailsAndIsNeverReplaced) {
  struct Case {
    const char* what;
    std::string bytes;
    bool binary;
    std::vector<std::string> options = {};
  };
  const std::string big(300 * 1024, 'x');  // more than one read
  const Case cases[] = {
      {"a NUL", "a\0b\r\n"s, true},
      {"a NUL far in", big + "\0"s, true},
      {"Ctrl-Z at the end", "ab\r\n\x1a", false},
      {"Ctrl-Z padding and line ends", "ab\r\n\x1a\x1a\r\n\n\x1a", false},
      {"a letter after Ctrl-Z",
       "ab\r\n\x1a\x1a"
       "c",
       true},
      {"a letter far after Ctrl-Z", "ab\x1a" + std::string(200 * 1024, '\x1a') + "c", true},
      {"Ctrl-Z far in, a letter after", big + "\x1a\r\n" + "c", true},
      {"UTF-16 with its mark", "\xFE\xFF\0a\0\r\0\n"s, false, {"--from=utf-16"}},
      {"UTF-16 without a mark, named", "a\0\r\0\n\0"s, false, {"--from=utf-16"}},
      {"UTF-16 without a mark, read as Shift-JIS", "a\0\r\0\n\0"s, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir.File("in.txt");
    for (const char* target : {"--in-place", "--check", "-o"}) {
      SCOPED_TRACE(target);
      dir.Write("in.txt", c.bytes);
      fs::remove(dir.File("out.txt"));
      std::vector<std::string> args = c.options;
      args.push_back(target);
      if (std::string(target) == "-o") args.push_back(dir.File("out.txt"));
      args.push_back(in);
      const Result r = RunBatch(dir, args);
      if (c.binary) {
        EXPECT_EQ(r.status, std::string(target) == "--check" ? 3 : 1) << r.err;
        EXPECT_EQ(r.err, "kuvane-batch: " + in +
                             ": looks binary, not converted (--text "
                             "converts it)\n");
        EXPECT_FALSE(fs::exists(dir.File("out.txt")));
        EXPECT_EQ(dir.Read("in.txt"), c.bytes);
      } else {
        EXPECT_NE(r.status, 3) << r.err;
        EXPECT_EQ(r.err, "");
      }
    }
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--text", "--in-place", in});
    const Result text = RunBatch(dir, args);
    EXPECT_EQ(text.status, 0) << text.err;
  }
}

TEST(BatchTreeFilters, ChoosingNoFileFails) {
  TempDir dir;
  const fs::path root = dir.path() / "tree";
  Put(root / "a.txt", kTabbed);
  Put(root / "sub" / "b.txt", kTabbed);
  fs::create_directories(dir.path() / "empty");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"-r", "--check", "--include=*.TXT", root.string()}, 3},
      {{"-r", "--diff", "--exclude=*.txt", root.string()}, 3},
      {{"-r", "--in-place", "--exclude-dir=sub", "--include=b.txt", root.string()}, 1},
      {{"-r", "-O", dir.File("out"), (dir.path() / "empty").string()}, 1},
      {{"--inspect", "-r", "--include=*.md", root.string()}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const Result r = RunBatch(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no file found"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.File("out")));
  // One directory without a file beside one with: the run is not empty.
  const Result r = RunBatch(dir, {"-r", "--check", (dir.path() / "empty").string(), root.string()});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(BatchTreeFilters, TheWalksOptionsNeedAWalk) {
  TempDir dir;
  const std::string in = dir.Write("in.txt", kTabbed);
  for (const char* option : {"--hidden", "--no-ignore", "--exclude-dir=x"}) {
    SCOPED_TRACE(option);
    const Result r = RunBatch(dir, {option, "--check", in});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "kuvane-batch: " + std::string(option).substr(0, std::string(option).find('=')) +
                  ": needs -r (see --help)\n");
  }
}

TEST(BatchTreeFilters, GlobsWithASlashMatchThePathBelowTheDirectory) {
  TempDir dir;
  const fs::path root = dir.path() / "t";
  for (const char* file : {"a.txt", "売上/a.txt", "売上/old/b.txt", "other/a.txt",
                           "deep/x/y/売上/c.txt", "deep/x/y/z.txt"})
    Put(root / file, kTabbed);
  struct Case {
    std::vector<std::string> filters;
    std::set<std::string> chosen;  // below t/
  };
  const Case cases[] = {
      {{"--include=売上/*.txt"}, {"売上/a.txt"}},
      {{"--include=*/a.txt"}, {"売上/a.txt", "other/a.txt"}},
      {{"--include=**/a.txt"}, {"a.txt", "売上/a.txt", "other/a.txt"}},
      {{"--include=売上/**"}, {"売上/a.txt", "売上/old/b.txt"}},
      {{"--include=**/売上/*.txt"}, {"売上/a.txt", "deep/x/y/売上/c.txt"}},
      {{"--include=deep/**/*.txt"}, {"deep/x/y/売上/c.txt", "deep/x/y/z.txt"}},
      {{"--include=deep/**/y/*.txt"}, {"deep/x/y/z.txt"}},
      {{"--include=b.txt"}, {"売上/old/b.txt"}},  // without a /: the name, at any depth
      {{"--exclude=**/売上/**"}, {"a.txt", "other/a.txt", "deep/x/y/z.txt"}},
      {{"--exclude-dir=old"},
       {"a.txt", "売上/a.txt", "other/a.txt", "deep/x/y/売上/c.txt", "deep/x/y/z.txt"}},
      {{"--exclude-dir=deep/x", "--exclude-dir=売上"}, {"a.txt", "other/a.txt"}},
      {{"--exclude-dir=**/売上"}, {"a.txt", "other/a.txt", "deep/x/y/z.txt"}},
      {{"--exclude-dir=x"}, {"a.txt", "売上/a.txt", "売上/old/b.txt", "other/a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filters.front());
    std::vector<std::string> args = c.filters;
    for (const char* arg : {"--expand-tabs=4", "-r", "--check", "t"}) args.emplace_back(arg);
    const Result r = RunBatch(dir, args, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    std::set<std::string> expected;
    for (const std::string& file : c.chosen) expected.insert("t/" + file);
    EXPECT_EQ(Lines(r.out), expected);
  }
}

// Makes `levels` directories, each in the last, of 200-byte names, below `root`, and puts
// `bytes` in a.txt at the bottom; returns the path of that file.
std::string DeepFile(const fs::path& root, int levels, const std::string& bytes) {
  int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = root.string();
  for (int i = 0; i < levels; ++i) {
    const std::string name(200, static_cast<char>('a' + i % 26));
    EXPECT_EQ(::mkdirat(dir, name.c_str(), 0755), 0);
    const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(dir);
    dir = next;
    path += "/" + name;
  }
  const int file = ::openat(dir, "a.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(file);
  ::close(dir);
  return path + "/a.txt";
}

// The bottom of DeepFile's directories, open.
int DeepDirectory(const fs::path& root, int levels) {
  int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < levels; ++i) {
    const int next =
        ::openat(dir, std::string(200, static_cast<char>('a' + i % 26)).c_str(), O_RDONLY);
    ::close(dir);
    dir = next;
  }
  return dir;
}

// The bytes of the file at the bottom of DeepFile's directories.
std::string ReadDeep(const fs::path& root, int levels) {
  const int dir = DeepDirectory(root, levels);
  const int file = ::openat(dir, "a.txt", O_RDONLY);
  std::string bytes(64, '\0');
  const ssize_t n = ::read(file, bytes.data(), bytes.size());
  bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  ::close(file);
  ::close(dir);
  return bytes;
}

TEST(BatchTreeDepth, FilesBelowPathMaxAreFoundAndConverted) {
  TempDir dir;
  const fs::path root = dir.path() / "deep";
  fs::create_directory(root);
  constexpr int kLevels = 25;
  const std::string deep = DeepFile(root, kLevels, kTabbed);
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  Put(root / "top.txt", kTabbed);

  Result r = RunBatch(dir, {"--expand-tabs=4", "-r", "--check", root.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, deep + "\n" + (root / "top.txt").string() + "\n");
  r = RunBatch(dir, {"--inspect", "-r", root.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(deep + ":\n"), std::string::npos);
  r = RunBatch(dir, {"--expand-tabs=4", "-r", "--in-place", "--backup", root.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadDeep(root, kLevels), kExpanded);
  EXPECT_EQ(ReadFileBytes((root / "top.txt").string()), kExpanded);
  // A failure there names the file by its path: one no one may write is refused, root too.
  const int bottom = DeepDirectory(root, kLevels);
  ASSERT_EQ(::fchmodat(bottom, "a.txt", 0444, 0), 0);
  ::close(bottom);
  Put(root / "top.txt", kTabbed);
  r = RunBatch(dir, {"--expand-tabs=4", "-r", "--in-place", root.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("kuvane-batch: " + deep + ": ")) << r.err;
  EXPECT_EQ(r.err.find("/proc/"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes((root / "top.txt").string()), kExpanded);
  // Rules that remove a tree by its paths stop at PATH_MAX; rm does not.
  EXPECT_TRUE(Shell(dir.path(), "rm -rf deep"));
}

TEST(BatchTreeDepth, AnEntryThatCannotBeReadIsAnErrorNamingIt) {
  TempDir dir;
  Child run;
  if (::geteuid() == 0) {
    // Permissions do not stop root: the program runs as nobody.
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root, and there is no user nobody";
    run.user = nobody->pw_uid;
    run.group = nobody->pw_gid;
  }
  const fs::path root = dir.path() / "tree";
  Put(root / "ok.txt", kTabbed);
  Put(root / "locked" / "a.txt", kTabbed);
  Put(root / "unsearchable" / "b.txt", kTabbed);
  ASSERT_EQ(::chmod((root / "locked").c_str(), 0), 0);
  ASSERT_EQ(::chmod((root / "unsearchable").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const char* args : {"--check", "--in-place"}) {
    SCOPED_TRACE(args);
    run.args = {"--expand-tabs=4", "-r", args, root.string()};
    const Result r = RunBatch(dir, run);
    EXPECT_EQ(r.status, std::string(args) == "--check" ? 3 : 1) << r.err;
    EXPECT_NE(r.err.find((root / "locked").string() + ": open: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find((root / "unsearchable" / "b.txt").string() + ": stat: "),
              std::string::npos)
        << r.err;
  }
  ASSERT_EQ(::chmod((root / "locked").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((root / "unsearchable").c_str(), 0755), 0);
  EXPECT_EQ(ReadFileBytes((root / "locked" / "a.txt").string()), kTabbed);
}

TEST(BatchTreeOutput, TheOutputDirectoryInsideTheTreeIsNeverWalked) {
  TempDir dir;
  Put(dir.path() / "oi" / "a.txt", kTabbed);
  for (const char* out : {"oi/out", "oi/out", "./oi/out/"}) {
    const Result r = RunBatch(dir, {"--expand-tabs=4", "-r", "oi", "-O", out}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
  }
  const std::map<std::string, std::string> expected = {{"a.txt", kTabbed},
                                                       {"out/a.txt", kExpanded}};
  EXPECT_EQ(Tree(dir.path() / "oi"), expected);
  // The output directory named as the tree itself holds nothing to walk.
  const Result r = RunBatch(dir, {"-r", "oi/out", "-O", "oi/out"}, dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Tree(dir.path() / "oi"), expected);
}

TEST(BatchRecipeFile, OnlyARegularFileOrStandardInputOfAtMostOneMebibyte) {
  TempDir dir;
  const std::string in = dir.Write("in.txt", kTabbed);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder");
  constexpr std::size_t kMost = std::size_t{1} << 20;
  std::string full = "--expand-tabs=4\n";
  full += std::string(kMost - full.size() - 1, '#') + "\n";
  dir.Write("full.recipe", full);
  dir.Write("over.recipe", full + "\n");
  struct Case {
    std::string recipe;
    std::string stdin_bytes;
    int status;
  };
  const Case cases[] = {
      {"/dev/zero", "", 2},
      {dir.File("fifo"), "", 2},
      {dir.File("folder"), "", 2},
      {dir.File("over.recipe"), "", 2},
      {dir.File("full.recipe"), "", 0},
      {"-", "--expand-tabs=4\n", 0},
      {"-", full + "\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    const Result r = RunBatch(dir, Child{{"--recipe=" + c.recipe, in}, {}, c.stdin_bytes, {}});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out, kExpanded);
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(c.recipe == "-" ? "standard input" : c.recipe), std::string::npos)
          << r.err;
    }
  }
  // Standard input cannot be both the recipe and the text, nor two recipes.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--recipe=-"}, {"--recipe=-", "--recipe=-", in}}) {
    const Result r = RunBatch(dir, Child{args, {}, "--expand-tabs=4\n", {}});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("standard input (-)"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kuvane::batch
