#pragma once

// The progress of a call on a terminal, one line redrawn in place: for many files how many are
// done of all, then the bytes done (of how many, when that is known), the rate and the time
// left. One file alone shows its bytes as they are read; nothing shows during its first half
// second, so that short work leaves no trace.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kuvane::batch {

class ProgressLine {
 public:
  // `bytes` in all, 0 when that is not known (standard input).
  ProgressLine(int fd, std::size_t files, std::uint64_t bytes);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether `fd` is a terminal, where a progress line belongs unless asked otherwise.
  static bool Wanted(int fd);

  // Shows the figures now, or at a later call when the line was drawn very recently. The last
  // file of many done always shows.
  void Update(std::size_t files_done, std::uint64_t bytes_done);
  // Erases the line, so that another line of text can take its place; the next Update draws it
  // again.
  void Clear();

  // The text of the line; `seconds` since the start. "3/10 files, 12.3/100.0 MB (12%),
  // 45.6 MB/s, 0:02 left"; one file goes without the files, and an unknown total without the
  // total, share and time left: "12.3 MB, 45.6 MB/s".
  static std::string Text(std::size_t files_done, std::size_t files, std::uint64_t bytes_done,
                          std::uint64_t bytes, double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  int fd_;
  std::size_t files_;
  std::uint64_t bytes_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_{};
  std::size_t shown_ = 0;  // characters on the line now
};

}  // namespace kuvane::batch
