#include "batch/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/file_io.h"

namespace kuvane::batch {
namespace {

// One file's line waits this long before it shows; then it is redrawn at most this often.
constexpr auto kQuiet = std::chrono::milliseconds(500);
constexpr auto kEvery = std::chrono::milliseconds(100);

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

std::string Duration(double seconds) {
  const auto whole = static_cast<long>(std::lround(seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(int fd, std::size_t files, std::uint64_t bytes)
    : fd_(fd), files_(files), bytes_(bytes) {}

bool ProgressLine::Wanted(int fd) { return ::isatty(fd) == 1; }

std::string ProgressLine::Text(std::size_t files_done, std::size_t files, std::uint64_t bytes_done,
                               std::uint64_t bytes, double seconds) {
  // Appended piece by piece: `", " + text` trips a false -Wrestrict of GCC 12 at -O3.
  std::string text;
  if (files != 1)
    text.append(std::to_string(files_done))
        .append("/")
        .append(std::to_string(files))
        .append(" files, ");
  // A total below what is done is no total: standard input, or a file that grew.
  const bool known = bytes >= bytes_done;
  text.append(Megabytes(bytes_done));
  if (known) text.append("/").append(Megabytes(bytes));
  text.append(" MB");
  if (known && bytes != 0)
    text.append(" (").append(std::to_string(bytes_done * 100 / bytes)).append("%)");
  if (seconds > 0 && bytes_done > 0) {
    const double rate = static_cast<double>(bytes_done) / seconds;
    text.append(", ").append(Megabytes(static_cast<std::uint64_t>(rate))).append(" MB/s");
    if (known)
      text.append(", ")
          .append(Duration(static_cast<double>(bytes - bytes_done) / rate))
          .append(" left");
  }
  return text;
}

void ProgressLine::Update(std::size_t files_done, std::uint64_t bytes_done) {
  const Clock::time_point now = Clock::now();
  const bool last = files_ != 1 && files_done == files_;
  if (!last && (now - drawn_ < kEvery || (files_ == 1 && now - start_ < kQuiet))) return;
  drawn_ = now;
  std::string text = Text(files_done, files_, bytes_done, bytes_,
                          std::chrono::duration<double>(now - start_).count());
  const std::size_t length = text.size();
  if (length < shown_) text.append(shown_ - length, ' ');
  text.insert(0, 1, '\r');
  (void)TryWriteAll(fd_, text.data(), text.size());
  shown_ = length;
}

void ProgressLine::Clear() {
  if (shown_ == 0) return;
  std::string blank(shown_ + 2, ' ');   // built in place: "\r" + string trips a false
  blank.front() = blank.back() = '\r';  // -Wrestrict in g++ 12 -O3
  (void)TryWriteAll(fd_, blank.data(), blank.size());
  shown_ = 0;
  drawn_ = {};
}

}  // namespace kuvane::batch
