// Work files that no two windows share, that never reuse or follow a file already standing at
// their names, and that go when they are no longer current. Windows are real WorkFileSets with
// their own scripted users, in one process or in two; every file is real.

#include "workfiles/work_file_claim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/command.h"
#include "app/texts.h"
#include "commands/file_texts.h"
#include "window_pass_runner.h"
#include "work_fixture.h"

namespace kuvane {
namespace {

namespace fs = std::filesystem;
using testing::IdentityLines;
using testing::MessageRecord;
using testing::ReadFileBytes;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFileBytes;

// One window: its state and its user.
struct Window {
  WorkFileSet files;
  ScriptedHost host;

  bool Open(const std::string& path) {
    host.ChooseFile(FileChoice{path, fs::path(path).filename().string()});
    return RunCommand(host, [&] { OnFileOpen(host, files); });
  }
  bool Pass() {
    IdentityLines identity;
    return RunCommand(host,
                      [&] { testing::RunPassOnOneWorker(host, files, identity, Recount::None); });
  }
  bool Save() {
    host.Answer(Reply::Yes);
    return RunCommand(host, [&] { OnFileSave(host, files); });
  }
  void Close() { RemoveWorkFiles(host, files); }
};

// Ends the test process if a step waits for good (a pipe opened for writing, say), so that a
// hang shows as a failure instead of a stuck suite.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
  ~HangGuard() { ::alarm(0); }
};

std::vector<std::string> WorkNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (IsWorkFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WorkFileNames, AreRecognisedByTheirPattern) {
  for (const char* name : {"___WORK1.TMP", "___WORK2.TMP", "___WORK17.TMP", "___WORK100.TMP"})
    EXPECT_TRUE(IsWorkFileName(name)) << name;
  for (const char* name : {"___WORK.TMP", "___WORK1.TMP~", "__WORK1.TMP", "___WORK1.tmp",
                           "___WORKx.TMP", "a___WORK1.TMP", ""})
    EXPECT_FALSE(IsWorkFileName(name)) << name;
}

// Two windows in one directory: each works on files of its own, and one closing leaves the
// other's alone.
TEST(TwoWindows, InOneDirectoryNeverShareWorkFiles) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "text of a\r\n");
  const std::string b = dir.Write("b.txt", "text of b\r\n");
  Window first;
  Window second;
  ASSERT_TRUE(first.Open(a));
  ASSERT_TRUE(second.Open(b));
  EXPECT_EQ(first.files.current_work, dir.File("___WORK1.TMP"));
  EXPECT_EQ(second.files.current_work, dir.File("___WORK3.TMP"));
  EXPECT_EQ(second.files.other_work, dir.File("___WORK4.TMP"));

  ASSERT_TRUE(first.Pass());
  ASSERT_TRUE(second.Pass());
  ASSERT_TRUE(first.Save());
  EXPECT_EQ(ReadFileBytes(a), "text of a\r\n");

  first.Close();
  first.files = {};
  EXPECT_EQ(WorkNames(dir.path()), (std::vector<std::string>{"___WORK3.TMP", "___WORK4.TMP"}));
  ASSERT_TRUE(second.Pass());
  ASSERT_TRUE(second.Save());
  EXPECT_EQ(ReadFileBytes(b), "text of b\r\n");

  // The pair the first window let go is free again for the next one.
  Window third;
  ASSERT_TRUE(third.Open(a));
  EXPECT_EQ(third.files.current_work, dir.File("___WORK1.TMP"));
  EXPECT_TRUE(third.host.messages.empty());
}

// The same between two processes: a window in a child holds its pair until it ends; killed, it
// leaves its files behind, and those are then a leftover that the next window asks about.
TEST(TwoWindows, InTwoProcessesNeverShareAndAKilledOnesFilesAreLeftovers) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "text of a\r\n");
  const std::string b = dir.Write("b.txt", "text of b\r\n");
  int ready[2];
  int quit[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(quit), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Window window;
    const char verdict = window.Open(a) ? 'y' : 'n';
    (void)!::write(ready[1], &verdict, 1);
    char ignored;
    (void)!::read(quit[0], &ignored, 1);
    ::_exit(0);  // as a killed program ends: nothing removed
  }
  char verdict = 0;
  ASSERT_EQ(::read(ready[0], &verdict, 1), 1);
  ASSERT_EQ(verdict, 'y');
  ASSERT_TRUE(fs::exists(dir.File("___WORK1.TMP")));

  Window window;
  ASSERT_TRUE(window.Open(b));
  EXPECT_EQ(window.files.current_work, dir.File("___WORK3.TMP"));
  EXPECT_TRUE(window.host.messages.empty()) << "a running window's files are no leftovers";
  EXPECT_EQ(ReadFileBytes(dir.File("___WORK1.TMP")), "text of a\r\n");

  (void)!::write(quit[1], "q", 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (int fd : {ready[0], ready[1], quit[0], quit[1]}) ::close(fd);

  // The child is gone and its file stays: the next window asks before it removes it.
  Window next;
  next.host.Answer(Reply::Yes);
  ASSERT_TRUE(next.Open(a));
  EXPECT_EQ(next.files.current_work, dir.File("___WORK1.TMP"));
  ASSERT_EQ(next.host.messages.size(), 1u);
  EXPECT_NE(next.host.messages[0].text.find(dir.File("___WORK1.TMP")), std::string::npos);
}

// Windows that look for a pair at the same moment: each sees the pairs free, and two may lock
// the same one before either sees the other's lock. However they meet, no pair is held twice.
TEST(TwoWindows, TakingAtTheSameMomentNeverShareAPair) {
  TempDir dir;
  const std::string directory = dir.path().string() + "/";
  constexpr int kWindows = 8;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::shared_ptr<WorkFileClaim>> claims(kWindows);
    std::atomic<int> waiting{kWindows};
    std::vector<std::thread> windows;
    for (int w = 0; w < kWindows; ++w) {
      windows.emplace_back([&, w] {
        ScriptedHost host;
        waiting.fetch_sub(1);
        while (waiting.load() != 0) {
        }
        claims[static_cast<std::size_t>(w)] = ClaimWorkFiles(host, directory);
      });
    }
    for (std::thread& window : windows) window.join();
    std::set<std::string> held;
    for (const auto& claim : claims) {
      if (claim == nullptr) continue;  // gave up after meeting others at every pair
      ASSERT_TRUE(held.insert(claim->first()).second) << claim->first() << ", round " << round;
    }
  }
}

TEST(TwoWindows, AWindowFindingEveryPairHeldIsToldSoAndLoadsNothing) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "a\r\n");
  ScriptedHost host;
  std::vector<std::shared_ptr<WorkFileClaim>> held;
  for (int i = 0; i < kWorkFilePairs; ++i) {
    held.push_back(ClaimWorkFiles(host, dir.path().string() + "/"));
    ASSERT_TRUE(held.back());
  }
  Window window;
  window.Open(a);
  ASSERT_EQ(window.host.messages.size(), 1u);
  EXPECT_EQ(window.host.messages[0].text, texts::kWorkFilesAllInUse);
  EXPECT_EQ(window.host.messages[0].caption, texts::kWorkFileCaption);
  EXPECT_EQ(window.host.messages[0].icon, Icon::Stop);
  EXPECT_FALSE(window.files.loaded);
  EXPECT_TRUE(WorkNames(dir.path()).empty());
}

// Whatever stands at a work file's name when no window holds it: shown to the user, removed
// only with leave, and never opened, written or followed.
TEST(Leftovers, AreNeverOpenedAndGoOnlyWithTheUsersLeave) {
  struct Case {
    const char* name;
    void (*make)(const TempDir& dir, const std::string& at);
  };
  const Case cases[] = {
      {"the user's own file",
       [](const TempDir&, const std::string& at) { WriteFileBytes(at, "the user's own"); }},
      {"a hard link to another file",
       [](const TempDir& dir, const std::string& at) {
         fs::create_hard_link(dir.File("victim.txt"), at);
       }},
      {"a symbolic link to another file",
       [](const TempDir& dir, const std::string& at) {
         fs::create_symlink(dir.File("victim.txt"), at);
       }},
      {"a link to nowhere",
       [](const TempDir& dir, const std::string& at) {
         fs::create_symlink(dir.File("nowhere.txt"), at);
       }},
      {"a pipe",
       [](const TempDir&, const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
  };
  const HangGuard guard(20);
  for (const Case& c : cases) {
    for (const char* name : {"___WORK1.TMP", "___WORK2.TMP"}) {
      for (const Reply reply : {Reply::No, Reply::Yes}) {
        SCOPED_TRACE(std::string(c.name) + " at " + name +
                     (reply == Reply::Yes ? ", removed" : ", kept"));
        TempDir dir;
        const std::string victim = dir.Write("victim.txt", "precious");
        const std::string source = dir.Write("s.txt", "source\r\n");
        const std::string at = dir.File(name);
        c.make(dir, at);
        struct stat was {};
        ASSERT_EQ(::lstat(at.c_str(), &was), 0);

        Window window;
        window.host.Answer(reply);
        const bool opened = window.Open(source);
        ASSERT_EQ(window.host.messages.size(), 1u);
        const MessageRecord& asked = window.host.messages[0];
        EXPECT_EQ(asked.text,
                  std::string(texts::kWorkFileInTheWay) + at + texts::kWorkFileInTheWayQuestion);
        EXPECT_EQ(asked.caption, texts::kWorkFileCaption);
        EXPECT_EQ(asked.buttons, Buttons::YesNo);
        EXPECT_EQ(asked.icon, Icon::Exclamation);
        // Run a pass and close, so that the second name is written and removed too.
        if (window.files.loaded) {
          EXPECT_TRUE(window.Pass());
          window.Close();
        }
        EXPECT_EQ(ReadFileBytes(victim), "precious");
        EXPECT_EQ(ReadFileBytes(source), "source\r\n");
        struct stat now {};
        if (reply == Reply::No) {
          EXPECT_TRUE(opened);  // the command ends as cancelled, not failed
          EXPECT_FALSE(window.files.loaded);
          ASSERT_EQ(::lstat(at.c_str(), &now), 0) << "kept, so it must still be there";
          EXPECT_EQ(now.st_ino, was.st_ino);
          EXPECT_EQ(now.st_mode, was.st_mode);
          EXPECT_EQ(now.st_size, was.st_size);
        } else {
          EXPECT_TRUE(opened);
          EXPECT_TRUE(window.files.loaded);
          EXPECT_NE(::lstat(at.c_str(), &now), 0) << "the window's own file went at shut-down";
        }
      }
    }
  }
}

// The claim asks through its questions alone: about each leftover in the pair's order, and no
// further once one is kept.
TEST(Leftovers, AreAskedAboutInThePairsOrderUntilOneIsKept) {
  struct Case {
    const char* name;
    std::vector<bool> answers;
    std::vector<std::string> asked;  // the names, as the pair holds them
    bool claimed;
  };
  const Case cases[] = {
      {"both removed", {true, true}, {"___WORK1.TMP", "___WORK2.TMP"}, true},
      {"the first kept", {false}, {"___WORK1.TMP"}, false},
      {"the second kept", {true, false}, {"___WORK1.TMP", "___WORK2.TMP"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string directory = dir.path().string() + "/";
    WriteFileBytes(dir.File("___WORK1.TMP"), "left");
    WriteFileBytes(dir.File("___WORK2.TMP"), "over");
    std::vector<std::string> asked;
    ClaimQuestions questions;
    questions.may_remove_leftover = [&](const std::string& path) {
      asked.push_back(path.substr(directory.size()));
      return c.answers.at(asked.size() - 1);
    };
    questions.all_in_use = [] { ADD_FAILURE() << "a pair is free"; };
    const std::shared_ptr<WorkFileClaim> claim = WorkFileClaim::Take(directory, questions);
    EXPECT_EQ(claim != nullptr, c.claimed);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(fs::exists(dir.File("___WORK1.TMP")), !c.answers[0]);
  }
}

TEST(Leftovers, ADirectoryInTheWayFailsTheOpenAndStays) {
  TempDir dir;
  const std::string source = dir.Write("s.txt", "source\r\n");
  fs::create_directories(dir.path() / "___WORK2.TMP" / "inside");
  Window window;
  window.host.Answer(Reply::Yes);
  EXPECT_FALSE(window.Open(source));
  EXPECT_EQ(window.host.messages.back().text, texts::kCommandFailed);
  EXPECT_FALSE(window.files.loaded);
  EXPECT_TRUE(fs::exists(dir.path() / "___WORK2.TMP" / "inside"));
  EXPECT_FALSE(fs::exists(dir.File("___WORK1.TMP")));
}

// A name taken after Open by someone else is not the window's: the pass that would write it
// fails and leaves that file and the last result as they are.
TEST(Leftovers, AFileThatAppearsAfterOpenIsNeverWrittenByAPass) {
  TempDir dir;
  const std::string source = dir.Write("s.txt", "source\r\n");
  Window window;
  ASSERT_TRUE(window.Open(source));
  const std::string victim = dir.Write("victim.txt", "precious");
  fs::create_hard_link(victim, dir.File("___WORK2.TMP"));
  EXPECT_FALSE(window.Pass());
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_EQ(window.files.current_work, dir.File("___WORK1.TMP"));
  EXPECT_FALSE(window.files.converted);
  window.Close();
  EXPECT_TRUE(fs::exists(dir.File("___WORK2.TMP"))) << "not the window's to remove";
}

TEST(WorkFileModes, AreTheOwnersAloneWhateverTheUmaskAndTheSource) {
  TempDir dir;
  const std::string source = dir.Write("s.txt", "source\r\n");
  ::chmod(source.c_str(), 0666);
  const mode_t saved = ::umask(0);
  Window window;
  const bool opened = window.Open(source);
  const bool passed = window.Pass();
  ::umask(saved);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(passed);
  for (const std::string& path : {window.files.current_work, window.files.other_work}) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u) << path;
    EXPECT_EQ(info.st_nlink, 1u);
  }
}

// Where the tests run as root: another user's file at a work file's name in a shared directory
// is never written with the victim's text, and the victim's own work files are closed to that
// user.
TEST(WorkFileModes, AnotherUsersFileIsNeverUsedAndTheirsAreClosedToThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string source = dir.Write("s.txt", "private text\r\n");
  const std::string planted = dir.File("___WORK1.TMP");
  // As nobody: plant a file at the work file's name, or try to read the victim's work file.
  const auto as_nobody = [&](bool plant) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
      if (plant) {
        const int fd = ::open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ::fchmod(fd, 0666);
        ::_exit(fd >= 0 && ::write(fd, "bait", 4) == 4 ? 0 : 3);
      }
      ::_exit(::open(planted.c_str(), O_RDONLY) < 0 && ::open(planted.c_str(), O_WRONLY) < 0 ? 0
                                                                                             : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(as_nobody(true), 0);

  Window kept;
  kept.host.Answer(Reply::No);
  kept.Open(source);
  EXPECT_FALSE(kept.files.loaded);
  EXPECT_EQ(ReadFileBytes(planted), "bait");

  Window removed;
  removed.host.Answer(Reply::Yes);
  ASSERT_TRUE(removed.Open(source));
  EXPECT_EQ(ReadFileBytes(planted), "private text\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(planted.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u) << "the work file is the victim's own, new";
  EXPECT_EQ(as_nobody(false), 0) << "the other user can open the victim's work file";
}

// Work files of a file no longer loaded go when it stops being current.
TEST(EarlierWorkFiles, GoWhenAFileInAnotherDirectoryIsOpened) {
  TempDir first_dir;
  TempDir second_dir;
  Window window;
  ASSERT_TRUE(window.Open(first_dir.Write("a.txt", "a\r\n")));
  ASSERT_TRUE(window.Pass());
  ASSERT_TRUE(window.Save());
  ASSERT_TRUE(window.Open(second_dir.Write("b.txt", "b\r\n")));
  EXPECT_TRUE(WorkNames(first_dir.path()).empty());
  EXPECT_EQ(WorkNames(second_dir.path()), std::vector<std::string>{"___WORK1.TMP"});
  // And the first directory's pair is free: another window there gets it without a question.
  Window other;
  ASSERT_TRUE(other.Open(first_dir.File("a.txt")));
  EXPECT_EQ(other.files.current_work, first_dir.File("___WORK1.TMP"));
  EXPECT_TRUE(other.host.messages.empty());
}

}  // namespace
}  // namespace kuvane
