#pragma once

// The progress of a call over many files, one line on a terminal redrawn in place: files done
// of all, bytes, rate and time left.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kuvane::batch {

class ProgressLine {
 public:
  ProgressLine(int fd, std::size_t files, std::uint64_t bytes);

  // Shows the figures now, or at the next call when the line was drawn very recently.
  void Update(std::size_t files_done, std::uint64_t bytes_done);
  // Erases the line, so that another line of text can take its place; the next Update draws it
  // again.
  void Clear();

  // The text of the line; `seconds` since the start.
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
