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

// Checks the progress text against a table of inputs, then runs a line on a pseudo-terminal and
// reads from the master end what was written to the slave. The speed is the bytes done over the
// seconds, and the time left follows from it: 25 of 100 MB in 0.5 s is 50 MB/s, so the other 75 MB
// need 1.5 s, shown as 0:02. The terminal test depends on real time passing between its two
// updates.
TEST(ProgressLine, SaysHowFarHowFastAndHowLongStill) {
  const struct {
    std::size_t files_done, files;
    std::uint64_t done, total;
    double seconds;
    const char* text;
  } cases[] = {
      {0, 1, 25'000'000, 100'000'000, 0.5, "25.0/100.0 MB (25%), 50.0 MB/s, 0:02 left"},
      {0, 1, 100'000'000, 100'000'000, 1.0, "100.0/100.0 MB (100%), 100.0 MB/s, 0:00 left"},
      {0, 1, 1'000'000, 1'000'000'000, 1.0, "1.0/1000.0 MB (0%), 1.0 MB/s, 16:39 left"},
      {0, 1, 1'000'000, 4'000'000'000, 1.0, "1.0/4000.0 MB (0%), 1.0 MB/s, 1:06:39 left"},
      {0, 1, 0, 10, 0.0, "0.0/0.0 MB (0%)"},
      {0, 1, 12'300'000, 0, 2.0, "12.3 MB, 6.2 MB/s"},  // standard input of unknown size
      {3, 10, 30'000'000, 100'000'000, 1.0,
       "3/10 files, 30.0/100.0 MB (30%), 30.0 MB/s, 0:02 left"},
      {5, 5, 0, 0, 0.1, "5/5 files, 0.0/0.0 MB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressLine::Text(c.files_done, c.files, c.done, c.total, c.seconds), c.text);
}

// Read back from the terminal's other end what the line wrote.
std::string Drain(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    // Set again on each round because select may change the timeval on Linux. A tenth of a second
    // without output ends the loop, so an empty result means nothing was written.
    timeval wait{0, 100000};
    if (::select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(ProgressLine, OneFileShowsOnATerminalAfterHalfASecondAndIsErased) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(ProgressLine::Wanted(slave));
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  EXPECT_FALSE(ProgressLine::Wanted(pipe_ends[1]));
  {
    ProgressLine line(slave, 1, 1000);
    line.Update(0, 100);  // too soon: nothing
    EXPECT_EQ(Drain(master), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(550));
    line.Update(0, 500);
    const std::string shown = Drain(master);
    EXPECT_NE(shown.find("(50%)"), std::string::npos) << shown;
    line.Clear();
    const std::string cleared = Drain(master);
    std::string blanked(shown.size() + 1, ' ');  // the line blanked out between two CRs
    blanked.front() = blanked.back() = '\r';
    EXPECT_EQ(cleared, blanked);
  }
  for (int fd : {master, slave, pipe_ends[0], pipe_ends[1]}) ::close(fd);
}

}  // namespace
}  // namespace kuvane::batch
