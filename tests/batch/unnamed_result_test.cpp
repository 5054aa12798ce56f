// What a kill leaves beside the target of the real kuvane-batch in each way its unnamed result
// can be named: by its descriptor, through /proc, or not at all (a named temporary). A system
// without /proc is made real with a mount namespace that hides it.

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

using kuvane::testing::Command;
using kuvane::testing::ReadFileBytes;
using kuvane::testing::Start;
using kuvane::testing::TempDir;
using kuvane::testing::WaitStatus;

// Runs in the child: a mount namespace of its own with an empty /proc. Ends with 77 when the
// system does not allow it (no root, or a container that forbids namespaces).
void HideProc() {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
    ::_exit(77);
}

bool MayHideProc() {
  return WaitStatus(Start(Command{"/bin/true", {}, {}}, [] { HideProc(); })) == 0;
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Way {
  const char* name;
  bool without_proc;
  const char* test_link;  // KUVANE_TEST_UNNAMED_LINK, or nullptr
  bool kill_leaves_temporary;
};

constexpr Way kWays[] = {
    {"by descriptor, no /proc", true, nullptr, false},
    {"through /proc", false, "proc", false},
    {"named temporary", false, "none", true},
    {"named temporary, no /proc", true, "proc", true},
};

Command Batch(const TempDir& dir, const Way& way, std::vector<std::string> args) {
  std::vector<std::string> environment{"HOME=" + dir.path().string(), "LC_ALL=C.UTF-8",
                                       "XDG_CONFIG_HOME=" + (dir.path() / "config").string()};
  if (way.test_link != nullptr)
    environment.push_back(std::string("KUVANE_TEST_UNNAMED_LINK=") + way.test_link);
  return Command{KUVANE_BATCH_PROGRAM, std::move(args), std::move(environment)};
}

pid_t StartBatch(const TempDir& dir, const Way& way, std::vector<std::string> args, int in) {
  return Start(Batch(dir, way, std::move(args)), [&way, in] {
    if (way.without_proc) HideProc();
    ::dup2(in, 0);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::alarm(30);
  });
}

// In every way a finished run puts the whole result in place and leaves nothing beside it; a
// kill in the middle of the writing leaves the target old, and a partial temporary only where
// the result had to have a name from the start.
TEST(UnnamedResult, KillMidwayLeavesATemporaryOnlyWhereNoWayToLinkItIs) {
  if (::geteuid() != 0 || !MayHideProc())
    GTEST_SKIP() << "needs root and a mount namespace to run without /proc";
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    // A sanitizer's runtime reads /proc/self/maps as the program starts: without /proc the
    // program built with it cannot run at all.
    if (way.without_proc && kSanitized) continue;
    TempDir dir;
    const std::string target = dir.Write("target.txt", "old\r\n");

    int finished[2];
    ASSERT_EQ(::pipe(finished), 0);
    ASSERT_EQ(::write(finished[1], "abc\n", 4), 4);
    ::close(finished[1]);
    const pid_t done = StartBatch(dir, way, {"--case=upper", "-o", target}, finished[0]);
    ::close(finished[0]);
    ASSERT_EQ(WaitStatus(done), 0);
    EXPECT_EQ(ReadFileBytes(target), "ABC\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"target.txt"});

    dir.Write("target.txt", "old\r\n");
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const pid_t pid = StartBatch(dir, way, {"--case=upper", "-o", target}, in[0]);
    ::close(in[0]);
    // More than the pipeline holds, so that some is written, and the pipe kept open.
    const std::string some(4 << 20, 'a');
    for (std::size_t at = 0; at < some.size();) {
      const ssize_t n = ::write(in[1], some.data() + at, some.size() - at);
      ASSERT_GT(n, 0);
      at += static_cast<std::size_t>(n);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(WaitStatus(pid), 128 + SIGKILL);
    ::close(in[1]);
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    std::vector<std::string> left = Entries(dir.path());
    std::erase(left, "target.txt");
    if (way.kill_leaves_temporary) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(left[0].starts_with(".kuvane-")) << left[0];
    } else {
      EXPECT_EQ(left, std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace kuvane::batch
