// The batch program's progress line: its text, and that it shows on a terminal only.

#include "batch/progress_line.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace kuvane::batch {
namespace {

TEST(ProgressLine, SaysHowFarHowFastAndHowLongStill) {
  const struct {
    std::uint64_t done, total;
    double seconds;
    const char* text;
  } cases[] = {
      {25'000'000, 100'000'000, 0.5, "25.0 MB of 100.0 MB (25%), 50.0 MB/s, 0:02 left"},
      {100'000'000, 100'000'000, 1.0, "100.0 MB of 100.0 MB (100%), 100.0 MB/s, 0:00 left"},
      {1'000'000, 1'000'000'000, 1.0, "1.0 MB of 1000.0 MB (0%), 1.0 MB/s, 16:39 left"},
      {0, 10, 0.0, "0.0 MB of 0.0 MB (0%), 0.0 MB/s, 0:00 left"},
      {12'300'000, 0, 2.0, "12.3 MB, 6.2 MB/s"},  // standard input of unknown size
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.done, c.total, c.seconds), c.text);
}

// Read back from the terminal's other end what the line wrote.
std::string Drain(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval wait{0, 100000};
    if (::select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(ProgressLine, ShowsOnATerminalAfterHalfASecondAndIsErasedAtTheEnd) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(ProgressLine::Wanted(slave));
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  EXPECT_FALSE(ProgressLine::Wanted(pipe_ends[1]));
  {
    ProgressLine line(slave, 1000);
    line.Update(100);  // too soon: nothing
    EXPECT_EQ(Drain(master), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(550));
    line.Update(500);
    const std::string shown = Drain(master);
    EXPECT_NE(shown.find("(50%)"), std::string::npos) << shown;
    line.Finish();
    EXPECT_EQ(Drain(master), "\r\033[K");
    line.Update(900);  // finished: nothing more
    EXPECT_EQ(Drain(master), "");
  }
  for (int fd : {master, slave, pipe_ends[0], pipe_ends[1]}) ::close(fd);
}

}  // namespace
}  // namespace kuvane::batch
