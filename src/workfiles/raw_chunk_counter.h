#pragma once

// Counts the chunks of bytes as a file in text mode holds them, as a text-mode reader would cut
// them (a CR LF pair is one byte of text), without cutting them: the viewer's index and a pass's
// line count come from it. Every kIndexEvery-th chunk start is marked with its offset in the
// bytes.

#include <cstddef>
#include <cstdint>

#include "simd/line_scan.h"
#include "workfiles/viewer_index.h"

namespace kuvane {

class RawChunkCounter {
 public:
  // Without `pairs` every newline is one byte of text and a CR before it is text too, as in the
  // text itself.
  explicit RawChunkCounter(bool marks = true, bool pairs = true,
                           const LineScanKernel& kernel = ChosenLineScanKernel())
      : kernel_(&kernel), marking_(marks), pairs_(pairs) {}

  // Starts the count of the starts and marks anew; a chunk under way goes on.
  void Start() {
    starts_ = 0;
    line_ends_ = 0;
    marks_.clear();
  }
  // Counts `size` bytes that go on from the last; the first lies at `offset` of the bytes the
  // marks are taken in. A CR that ends them waits for the next bytes, whose first says whether
  // it is a pair's.
  void Count(const char* data, std::size_t size, std::uint64_t offset = 0);
  // The bytes have ended at `offset`: a CR still waiting is a character of its own.
  void End(std::uint64_t offset);

  const ChunkMarks& marks() const { return marks_; }
  std::int64_t starts() const { return starts_; }
  // The line ends counted since Start.
  std::int64_t line_ends() const { return line_ends_; }

 private:
  void StartAt(std::uint64_t offset) {
    if (marking_ && starts_ % kIndexEvery == 0) marks_.push_back({starts_, offset, line_ends_});
    ++starts_;
  }
  // `text` bytes of text, the first at `offset`, with no line end before their last byte.
  void Take(std::uint64_t offset, std::size_t text, bool ends_line);

  const LineScanKernel* kernel_;
  bool marking_;
  bool pairs_;
  bool held_cr_ = false;
  std::size_t partial_ = 0;  // bytes of text of the chunk under way
  std::int64_t starts_ = 0;
  std::int64_t line_ends_ = 0;
  ChunkMarks marks_;
};

}  // namespace kuvane
