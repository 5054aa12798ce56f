#include "batch/progress_line.h"

#include <unistd.h>

#include <cstdio>

#include "platform/file_io.h"

namespace kuvane::batch {

namespace {

constexpr auto kQuiet = std::chrono::milliseconds(500);
constexpr auto kEvery = std::chrono::milliseconds(250);
constexpr char kEraseLine[] = "\r\033[K";

void Put(int fd, const std::string& text) { (void)TryWriteAll(fd, text.data(), text.size()); }

}  // namespace

std::string ProgressText(std::uint64_t done, std::uint64_t total, double seconds) {
  const double mb = static_cast<double>(done) / 1e6;
  const double rate = seconds > 0 ? mb / seconds : 0;
  char text[160];
  if (total == 0) {
    std::snprintf(text, sizeof text, "%.1f MB, %.1f MB/s", mb, rate);
    return text;
  }
  const std::uint64_t shown = done < total ? done : total;
  const auto percent = static_cast<unsigned>(shown * 100 / total);
  const double left_mb = static_cast<double>(total - shown) / 1e6;
  const auto left = static_cast<unsigned long>(rate > 0 ? left_mb / rate + 0.5 : 0);
  std::snprintf(text, sizeof text, "%.1f MB of %.1f MB (%u%%), %.1f MB/s, %lu:%02lu left", mb,
                static_cast<double>(total) / 1e6, percent, rate, left / 60, left % 60);
  return text;
}

ProgressLine::ProgressLine(int fd, std::uint64_t total) : fd_(fd), total_(total) {}

ProgressLine::~ProgressLine() { Finish(); }

bool ProgressLine::Wanted(int fd) { return ::isatty(fd) == 1; }

void ProgressLine::Update(std::uint64_t done) {
  if (finished_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuiet || (shown_ && now - last_ < kEvery)) return;
  last_ = now;
  shown_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  Put(fd_, kEraseLine + ProgressText(done, total_, seconds));
}

void ProgressLine::Finish() {
  if (finished_) return;
  finished_ = true;
  if (shown_) Put(fd_, kEraseLine);
}

}  // namespace kuvane::batch
