#include "batch/result_comparison.h"

#include <algorithm>
#include <cstring>

#include "simd/scan.h"

namespace kuvane::batch {
namespace {

// The result is formed this many bytes of text at a time: CR LF needs twice the room and more.
constexpr std::size_t kFormRun = kStreamBuffer / 2 - 32;

}  // namespace

ResultComparison::ResultComparison(int original, const std::string& name,
                                   encoding::LineEndStyle line_ends)
    : original_(original, name, Mode::Binary),
      line_ends_(line_ends),
      formed_(NewAlignedBuffer(kStreamBuffer)),
      read_(NewAlignedBuffer(kStreamBuffer)) {}

void ResultComparison::Write(const char* data, std::size_t size) {
  if (differs_) return;  // nothing later can make them equal again
  if (line_ends_ == encoding::LineEndStyle::Lf) return Compare(data, size);
  while (size > 0 && !differs_) {
    const std::size_t n = std::min(size, kFormRun);
    Compare(formed_.get(), scan::CopyWithCrLf(formed_.get(), data, n));
    data += n;
    size -= n;
  }
}

void ResultComparison::Compare(const char* data, std::size_t size) {
  while (size > 0) {
    if (read_at_ == read_end_) {
      read_at_ = 0;
      read_end_ = original_.Read(read_.get(), kStreamBuffer);
      if (read_end_ == 0) {  // the result is longer
        differs_ = true;
        return;
      }
    }
    const std::size_t n = std::min(size, read_end_ - read_at_);
    if (std::memcmp(data, read_.get() + read_at_, n) != 0) {
      differs_ = true;
      return;
    }
    read_at_ += n;
    data += n;
    size -= n;
  }
}

bool ResultComparison::Differs() {
  if (!differs_ && read_at_ == read_end_) differs_ = original_.Read(read_.get(), 1) != 0;
  return differs_ || read_at_ != read_end_;
}

}  // namespace kuvane::batch
