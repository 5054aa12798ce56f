// Which names are backups, and where KeepBackup puts an original on real files: the suffix
// name when it is free, else one past the highest numbered backup, passing by every kind of
// entry that holds a name already.

#include "batch/backup_names.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "temp_dir.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;
using kuvane::testing::ReadFileBytes;
using kuvane::testing::TempDir;

TEST(BackupNames, NumberedBackups) {
  const struct {
    const char* name;
    bool numbered;
  } cases[] = {
      {"a.~1~", true},   {"a.~12~", true}, {"a.b.~3~", true}, {"a.~0~", false},
      {"a.~01~", false}, {".~1~", false},  {"a.~~", false},   {"a.~1", false},
      {"a~", false},     {"a.~x~", false}, {"a.~1x~", false}, {"a.~1~~", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumberedBackup(c.name), c.numbered) << c.name;
}

TEST(BackupNames, ASuffixNameIsABackupOnlyBesideItsFile) {
  const std::set<std::string, std::less<>> siblings = {"a", "a.orig", "b.orig", "a.~2~", ".orig"};
  const struct {
    const char* name;
    const char* suffix;
    bool backup;
  } cases[] = {
      {"a.orig", ".orig", true}, {"b.orig", ".orig", false}, {".orig", ".orig", false},
      {"a.~2~", ".orig", true},  {"a.~2~", "", true},        {"a", ".orig", false},
      {"a.orig", "", false},     {"a.orig", "~", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsBackupName(c.name, siblings, c.suffix), c.backup) << c.name << " " << c.suffix;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

TEST(BackupNames, KeepBackupTakesTheSuffixNameWhenItIsFree) {
  TempDir dir;
  const std::string a = dir.Write("a", "original");
  EXPECT_EQ(KeepBackup(a, ".orig"), a + ".orig");
  EXPECT_EQ(InodeOf(a + ".orig"), InodeOf(a));
}

TEST(BackupNames, KeepBackupPassesByEveryTakenName) {
  TempDir dir;
  const std::string a = dir.Write("a", "original");
  dir.Write("a~", "older backup");
  fs::create_symlink(dir.File("nowhere"), a + ".~1~");  // a link that leads nowhere
  fs::create_directory(a + ".~2~");
  dir.Write("a.~5~", "fifth");
  dir.Write("ab.~9~", "another file's");
  EXPECT_EQ(KeepBackup(a, "~"), a + ".~6~");
  EXPECT_EQ(InodeOf(a + ".~6~"), InodeOf(a));
  EXPECT_EQ(ReadFileBytes(a + "~"), "older backup");
  EXPECT_EQ(ReadFileBytes(a + ".~5~"), "fifth");
  EXPECT_TRUE(fs::is_symlink(a + ".~1~"));
  EXPECT_FALSE(fs::exists(dir.File("nowhere")));
  EXPECT_TRUE(fs::is_directory(a + ".~2~"));
  // Taken in turn: the next call goes one further.
  EXPECT_EQ(KeepBackup(a, "~"), a + ".~7~");
}

// A user may not give a second name to another user's file (protected hard links): the
// original is copied then, with its mode, and the copy too takes only a free name.
TEST(BackupNames, AnotherUsersFileIsCopiedToAFreeName) {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the backup as the user nobody";
  std::ifstream protection("/proc/sys/fs/protected_hardlinks");
  int protected_links = 0;
  if (!(protection >> protected_links) || protected_links != 1)
    GTEST_SKIP() << "hard links to another user's file are allowed here: no copy is made";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0777));
  const std::string a = dir.Write("a", "original");
  ::chmod(a.c_str(), 0640);
  ::chown(a.c_str(), 0, kNobody);  // nobody may read it through the group
  dir.Write("a~", "older backup");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(2);
    try {
      ::_exit(KeepBackup(a, "~") == a + ".~1~" ? 0 : 3);
    } catch (...) {
      ::_exit(4);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(InodeOf(a + ".~1~"), InodeOf(a));
  EXPECT_EQ(ReadFileBytes(a + ".~1~"), "original");
  EXPECT_EQ(fs::status(a + ".~1~").permissions(), fs::perms(0640));
  EXPECT_EQ(ReadFileBytes(a + "~"), "older backup");
}

}  // namespace
}  // namespace kuvane::batch
