#pragma once

// A progress line for long work on a terminal: how many bytes are done (of how many, when that
// is known), at what rate, and the time left, rewritten in place a few times a second and
// erased at the end. Nothing shows during the first half second, so short work leaves no
// trace.

#include <chrono>
#include <cstdint>
#include <string>

namespace kuvane::batch {

// "12.3 MB of 100.0 MB (12%), 45.6 MB/s, 0:02 left"; without a total, "12.3 MB, 45.6 MB/s".
std::string ProgressText(std::uint64_t done, std::uint64_t total, double seconds);

class ProgressLine {
 public:
  // Writes to `fd`; `total` is 0 when the size is not known.
  ProgressLine(int fd, std::uint64_t total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether `fd` is a terminal, the only place a progress line belongs.
  static bool Wanted(int fd);

  void Update(std::uint64_t done);
  // Erases the line, if one was shown; later updates show nothing.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;
  int fd_;
  std::uint64_t total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  bool shown_ = false;
  bool finished_ = false;
};

}  // namespace kuvane::batch
