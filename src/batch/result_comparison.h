#pragma once

// Whether a result differs from the file it was made from, told as the passes give it: the
// file is read alongside, a buffer at a time, so that a check of a file of any size holds no
// more than a few buffers.

#include <cstddef>
#include <string>

#include "encoding/line_ends.h"
#include "pass/byte_sink.h"
#include "workfiles/byte_stream.h"

namespace kuvane::batch {

// Takes the passes' Shift-JIS text with newlines and compares it, written with `line_ends`,
// with the bytes of the file at `path`.
class ResultComparison final : public ByteSink {
 public:
  // `original` is an open descriptor of the file, read from its start; `name` names it in failures.
  ResultComparison(int original, const std::string& name, encoding::LineEndStyle line_ends);
  void Write(const char* data, std::size_t size) override;
  // After the last Write: whether the result differs, the file having bytes left over too.
  bool Differs();

 private:
  void Compare(const char* data, std::size_t size);

  FileReader original_;
  encoding::LineEndStyle line_ends_;
  AlignedBuffer formed_;     // a run of the result with its line ends
  AlignedBuffer read_;       // the file's bytes not yet compared
  std::size_t read_at_ = 0;  // the first of them in read_
  std::size_t read_end_ = 0;
  bool differs_ = false;
};

}  // namespace kuvane::batch
