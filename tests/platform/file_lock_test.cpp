// Rewrites of one file held from the read to the replace, on real files, threads and processes:
// a second rewrite waits and then holds the file that replaced the first one's; a write by
// another program is seen whether or not it keeps the size and the modification time, and an
// open for writing breaks the lease without waiting for the system's break time.

#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
namespace fs = std::filesystem;

ino_t InodeOf(int fd) {
  struct stat info {};
  EXPECT_EQ(::fstat(fd, &info), 0);
  return info.st_ino;
}

TEST(RewriteTurn, TheSecondWaitsAndHoldsTheFileTheFirstPutInPlace) {
  TempDir dir;
  const std::string path = dir.Write("a.txt", "old\n");
  std::optional<RewriteTurn> first = RewriteTurn::Take(path, path);
  ASSERT_TRUE(first);

  std::atomic<bool> taken{false};
  std::string read_by_second;
  ino_t held_by_second = 0;
  std::thread second([&] {
    std::optional<RewriteTurn> turn = RewriteTurn::Take(path, path);
    taken = true;
    ASSERT_TRUE(turn);
    held_by_second = InodeOf(turn->fd());
    char buffer[16] = {};
    read_by_second.assign(buffer, static_cast<std::size_t>(::pread(turn->fd(), buffer, 16, 0)));
  });
  // The second cannot hold the file while the first does: it waits, however long.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(taken);
  // The first puts a new file in place, then lets go.
  const std::string next = dir.Write("a.txt.new", "new\n");
  ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
  first.reset();
  second.join();
  struct stat now {};
  ASSERT_EQ(::stat(path.c_str(), &now), 0);
  EXPECT_EQ(held_by_second, now.st_ino);
  EXPECT_EQ(read_by_second, "new\n");
}

TEST(RewriteTurn, NoRegularFileIsLeftToTheOpenToRefuse) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "sub");
  for (const std::string name : {"fifo", "sub", "missing"})
    EXPECT_FALSE(RewriteTurn::Take(dir.File(name), name)) << name;
}

// Each way another program changes the file after the turn was taken. The program had the file
// open for writing already, so no lease is granted: the file's state alone tells.
TEST(RewriteTurn, AChangeByAnotherProgramIsSeenWithoutALease) {
  struct Case {
    const char* what;
    std::function<void(int, const std::string&)> change;
  };
  const Case cases[] = {
      {"nothing", [](int, const std::string&) {}},
      {"appended", [](int fd, const std::string&) { ASSERT_EQ(::pwrite(fd, "more\n", 5, 7), 5); }},
      {"same size, modification time put back",
       [](int fd, const std::string&) {
         struct stat before {};
         ASSERT_EQ(::fstat(fd, &before), 0);
         ASSERT_EQ(::pwrite(fd, "ABC", 3, 0), 3);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::futimens(fd, times), 0);
       }},
      {"replaced",
       [](int, const std::string& p) {
         WriteFileBytes(p + ".other", "abcdef\n");
         ASSERT_EQ(std::rename((p + ".other").c_str(), p.c_str()), 0);
       }},
      {"mode changed", [](int fd, const std::string&) { ASSERT_EQ(::fchmod(fd, 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.Write("a.txt", "abcdef\n");
    ::chmod(path.c_str(), 0644);
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::optional<RewriteTurn> turn = RewriteTurn::Take(path, "a.txt");
    ASSERT_TRUE(turn);
    EXPECT_FALSE(turn->leased());
    // The change time has a granularity of its own: a tick apart from the write above.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change(writer, path);
    ::close(writer);
    const bool unchanged = std::string(c.what) == "nothing";
    if (unchanged) {
      EXPECT_NO_THROW(turn->CheckUnchanged());
    } else {
      EXPECT_THROW(turn->CheckUnchanged(), FileError);
    }
    EXPECT_NO_THROW(turn->CheckLeaseKept());  // no lease to lose
  }
}

// Another program that opens the file for writing (in a child process, as a real one would)
// breaks the lease: it goes on at once, and the holder sees the lease gone.
TEST(RewriteTurn, AnOpenForWritingBreaksTheLease) {
  TempDir dir;
  const std::string path = dir.Write("a.txt", "abc\n");
  std::optional<RewriteTurn> turn = RewriteTurn::Take(path, "a.txt");
  ASSERT_TRUE(turn);
  if (!turn->leased()) GTEST_SKIP() << "this file system grants no read lease";
  EXPECT_NO_THROW(turn->CheckLeaseKept());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ::_exit(fd >= 0 && ::write(fd, "x\n", 2) == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_THROW(turn->CheckLeaseKept(), FileError);
  EXPECT_THROW(turn->CheckUnchanged(), FileError);
  EXPECT_EQ(ReadFileBytes(path), "abc\nx\n");
}

TEST(SameContents, ComparesEveryByteAndTheLength) {
  TempDir dir;
  const std::string base(200000, 'a');
  const std::string first = dir.Write("first", base);
  struct Case {
    const char* what;
    std::string bytes;
    bool same;
  };
  std::string last_differs = base;
  last_differs.back() = 'b';
  std::string first_differs = base;
  first_differs.front() = 'b';
  const Case cases[] = {
      {"equal", base, true},
      {"last byte", last_differs, false},
      {"first byte", first_differs, false},
      {"shorter", base.substr(1), false},
      {"longer", base + "a", false},
  };
  const int a = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(a, 0);
  for (const Case& c : cases) {
    const std::string second = dir.Write("second", c.bytes);
    const int b = ::open(second.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(b, 0);
    EXPECT_EQ(SameContents(a, b, "second"), c.same) << c.what;
    ::close(b);
  }
  ::close(a);
  const int empty_a = ::open(dir.Write("e1", "").c_str(), O_RDONLY | O_CLOEXEC);
  const int empty_b = ::open(dir.Write("e2", "").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_TRUE(SameContents(empty_a, empty_b, "e2"));
  ::close(empty_a);
  ::close(empty_b);
}

}  // namespace
}  // namespace kuvane
