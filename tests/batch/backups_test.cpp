// The real kuvane-batch --in-place on trees people have: backups beside the files and from runs
// before, a second run of the same command, files whose result is what they hold, two runs on
// one file at once, and another program writing a file while it is converted.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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
using kuvane::testing::Tree;
using kuvane::testing::WriteFileBytes;
using Result = kuvane::testing::Outcome;

kuvane::testing::Command BatchCommand(const TempDir& dir, std::vector<std::string> args) {
  return {KUVANE_BATCH_PROGRAM,
          std::move(args),
          {"XDG_CONFIG_HOME=" + (dir.path() / ".config").string(), "HOME=" + dir.path().string(),
           "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"}};
}

Result RunBatch(const TempDir& dir, std::vector<std::string> args) {
  return kuvane::testing::Run(BatchCommand(dir, std::move(args)), dir.path());
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

// Hiragana あいう and katakana アイウ in Shift-JIS.
constexpr char kHiragana[] = "\x82\xa0\x82\xa2\x82\xa4";
constexpr char kKatakana[] = "\x83\x41\x83\x43\x83\x45";

// A file and the editor-style backup beside it: the backup keeps its own text, the original
// goes to the next numbered name, and the outcome does not depend on -j.
TEST(BatchBackups, ABackupNameThatIsTakenIsNeverReplaced) {
  std::map<std::string, std::string> by_jobs[2];
  int round = 0;
  for (const char* jobs : {"1", "8"}) {
    TempDir dir;
    const fs::path root = dir.path() / "bk";
    Put(root / "a", "a\tb\r\n");
    Put(root / "a~", "tilde\tfile\r\n");
    for (int i = 0; i < 20; ++i) {
      const std::string name = std::string("f").append(std::to_string(i));
      Put(root / name, "x\ty\r\n");
      Put(root / (name + "~"), "own\ttext\r\n");
    }
    const Result r = RunBatch(
        dir, {"--tabs-to-commas", "-r", "--in-place", "--backup", "-j", jobs, root.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto tree = Tree(root);
    EXPECT_EQ(tree.at("a"), "a,b\r\n");
    EXPECT_EQ(tree.at("a~"), "tilde\tfile\r\n");
    EXPECT_EQ(tree.at("a.~1~"), "a\tb\r\n");
    EXPECT_EQ(tree.at("f7~"), "own\ttext\r\n");
    EXPECT_EQ(tree.at("f7.~1~"), "x\ty\r\n");
    EXPECT_EQ(tree.size(), 63u);
    by_jobs[round++] = tree;
  }
  EXPECT_EQ(by_jobs[0], by_jobs[1]);
}

// The same command again, then another conversion with the same suffix: the original stays in
// .orig, each later backup gets the next number after the highest there, and no backup is
// converted; a name that ends in the suffix with nothing beside it is an ordinary file.
TEST(BatchBackups, LaterRunsKeepTheOriginalAndPassByBackups) {
  TempDir dir;
  const fs::path root = dir.path() / "tree";
  const std::string original = std::string("abc ") + kHiragana + "\r\n";
  Put(root / "a.txt", original);
  Put(root / "sub" / "notes.orig", "lone\r\n");
  Put(root / "sub" / "old.txt.~2~", "older\r\n");
  const std::vector<std::string> upper = {"--case=upper", "-r", "--in-place", "--backup=.orig",
                                          root.string()};
  Result r = RunBatch(dir, upper);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string once = std::string("ABC ") + kHiragana + "\r\n";
  auto after_first = Tree(root);
  EXPECT_EQ(after_first.at("a.txt"), once);
  EXPECT_EQ(after_first.at("a.txt.orig"), original);
  EXPECT_EQ(after_first.at("sub/notes.orig"), "LONE\r\n");
  EXPECT_EQ(after_first.at("sub/notes.orig.orig"), "lone\r\n");
  EXPECT_EQ(after_first.at("sub/old.txt.~2~"), "older\r\n");

  // Nothing left to change: nothing is written.
  r = RunBatch(dir, upper);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Tree(root), after_first);

  Put(root / "a.txt.~3~", "third\r\n");
  r = RunBatch(dir, {"--kana=katakana", "-r", "--in-place", "--backup=.orig", root.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  auto after_third = Tree(root);
  EXPECT_EQ(after_third.at("a.txt"), std::string("ABC ") + kKatakana + "\r\n");
  EXPECT_EQ(after_third.at("a.txt.orig"), original);
  EXPECT_EQ(after_third.at("a.txt.~3~"), "third\r\n");
  EXPECT_EQ(after_third.at("a.txt.~4~"), once);
  EXPECT_EQ(after_third.size(), after_first.size() + 2);
}

// Named together on the command line, the file where another's original would be kept is not
// converted: it fails, naming both, and keeps its text.
TEST(BatchBackups, AnInputThatIsAnotherInputsBackupNameIsNotConverted) {
  TempDir dir;
  const std::string a = dir.Write("a", "a\tb\r\n");
  const std::string tilde = dir.Write("a~", "tilde\tfile\r\n");
  const std::string orig = dir.Write("a.orig", "orig\tfile\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string taken;
  };
  const Case cases[] = {{{"--backup", tilde, a}, tilde}, {{"--backup=.orig", a, orig}, orig}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--tabs-to-commas", "--in-place"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string before = ReadFileBytes(c.taken);
    const Result r = RunBatch(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.taken + ": the backup name of \"" + a + "\", not converted"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFileBytes(c.taken), before);
  }
  EXPECT_EQ(ReadFileBytes(a), "a,b\r\n");
  EXPECT_EQ(ReadFileBytes(a + ".~1~"), "a\tb\r\n");
  EXPECT_FALSE(fs::exists(a + ".~2~"));  // the second run found nothing to change
}

// A file whose result is what it holds keeps its inode and times, and gets no backup, whether
// the result is streamed to the file or formed in memory for --stats, in another encoding too.
TEST(BatchBackups, AFileWhoseResultEqualsItIsLeftUntouched) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"streamed", "ABC\r\n", {}},
      {"streamed, long", std::string(300000, 'A') + "\r\n", {}},
      {"--stats", "ABC\r\nDEF\r\n", {"--stats"}},
      {"UTF-8", "日本語 ABC\n", {"--from=auto"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string same = dir.Write("same.txt", c.bytes);
    const std::string other = dir.Write("other.txt", "abc\r\n");
    const struct stat before = StatOf(same);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> args = {"--case=upper", "--in-place", "--backup", "-j", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {same, other});
    const Result r = RunBatch(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    const struct stat after = StatOf(same);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(ReadFileBytes(same), c.bytes);
    EXPECT_FALSE(fs::exists(same + "~"));
    // The other file of the call is converted and kept as ever.
    EXPECT_EQ(ReadFileBytes(other), "ABC\r\n");
    EXPECT_EQ(ReadFileBytes(other + "~"), "abc\r\n");
    if (std::find(c.args.begin(), c.args.end(), "--stats") != c.args.end()) {
      EXPECT_NE(r.err.find(same + ": unchanged\n"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(other + ": 1 lines read"), std::string::npos) << r.err;
    }
  }
}

// Two runs at once on one file, each with a conversion of its own: both apply, in either order.
TEST(BatchBackups, TwoRunsOnOneFileTakeTurns) {
  TempDir dir;
  const std::string file = dir.File("a.txt");
  const std::string want = std::string("ABC ") + kKatakana + "\r\n";
  const std::string err = dir.File("err");
  auto start = [&](const char* pass) {
    return kuvane::testing::Start(BatchCommand(dir, {pass, "--in-place", file}), [&] {
      ::dup2(::open("/dev/null", O_RDWR), 0);
      ::dup2(::open("/dev/null", O_RDWR), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 2);
    });
  };
  for (int round = 0; round < 60; ++round) {
    WriteFileBytes(file, std::string("abc ") + kHiragana + "\r\n");
    const pid_t upper = start("--case=upper");
    const pid_t kana = start("--kana=katakana");
    EXPECT_EQ(kuvane::testing::WaitStatus(upper), 0);
    EXPECT_EQ(kuvane::testing::WaitStatus(kana), 0);
    ASSERT_EQ(ReadFileBytes(file), want) << "round " << round << ": " << ReadFileBytes(err);
  }
}

// Whether /proc/locks shows a lease on the inode `inode` in the state `state` (ACTIVE,
// BREAKING).
bool LeaseShown(ino_t inode, const std::string& state) {
  std::ifstream locks("/proc/locks");
  const std::string mark = std::string(":").append(std::to_string(inode)).append(" ");
  for (std::string line; std::getline(locks, line);)
    if (line.find("LEASE") != std::string::npos && line.find(state) != std::string::npos &&
        line.find(mark) != std::string::npos)
      return true;
  return false;
}

// Another program opens the file for writing while it is converted: the run is held still with
// SIGSTOP while it holds the file, the writer's open breaks the lease, and once the run goes on
// it fails the file and leaves the writer's bytes, without a backup.
TEST(BatchBackups, AWriteByAnotherProgramDuringTheRunFailsTheFile) {
  TempDir dir;
  const std::string file = dir.File("big.txt");
  std::string text;
  for (int i = 0; text.size() < (48u << 20); ++i) text += "line " + std::to_string(i) + " abc\r\n";
  const std::string err = dir.File("err");
  bool seen = false;
  for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
    WriteFileBytes(file, text);
    // An attempt that came too late left its backup: this attempt's run must make none.
    fs::remove(file + "~");
    const ino_t inode = StatOf(file).st_ino;
    const pid_t run = kuvane::testing::Start(
        BatchCommand(dir, {"--case=upper", "--in-place", "--backup", "-j", "1", file}), [&] {
          ::dup2(::open("/dev/null", O_RDWR), 0);
          ::dup2(::open("/dev/null", O_RDWR), 1);
          ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!LeaseShown(inode, "ACTIVE") && std::chrono::steady_clock::now() < until) {
    }
    ::kill(run, SIGSTOP);
    // Too late when the run had put its result in place already: another attempt.
    if (StatOf(file).st_ino != inode || !LeaseShown(inode, "ACTIVE")) {
      ::kill(run, SIGCONT);
      kuvane::testing::WaitStatus(run);
      continue;
    }
    std::thread writer([&] {
      const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::write(fd, "appended\r\n", 10), 10);
      ::close(fd);
    });
    while (!LeaseShown(inode, "BREAKING") && std::chrono::steady_clock::now() < until) {
    }
    ::kill(run, SIGCONT);
    writer.join();
    EXPECT_EQ(kuvane::testing::WaitStatus(run), 1);
    const std::string message = ReadFileBytes(err);
    EXPECT_NE(message.find("changed by another program"), std::string::npos) << message;
    EXPECT_EQ(StatOf(file).st_ino, inode);
    EXPECT_EQ(ReadFileBytes(file), text + "appended\r\n");
    // No backup is left as a second name of the file kept.
    EXPECT_FALSE(fs::exists(file + "~"));
    EXPECT_EQ(StatOf(file).st_nlink, 1u);
    seen = true;
  }
  EXPECT_TRUE(seen) << "no run was caught holding the file";
}

}  // namespace
}  // namespace kuvane::batch
