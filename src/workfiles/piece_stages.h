#pragma once

// The stages a piece goes through on its worker: each pass of the chain is a stage that feeds
// the next, the last feeding the piece's result. A line pass's stage cuts its input into chunks
// as a text-mode reader would; a block pass's changes the bytes where they lie.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pass/byte_sink.h"
#include "pass/chunk.h"
#include "pass/transform.h"
#include "simd/scan.h"
#include "workfiles/raw_chunk_counter.h"

namespace kuvane::pieces {

// A line pass's output is handed to the next pass in runs of about this size, so the next pass
// reads whole runs in place while they are still in the cache.
inline constexpr std::size_t kLinkBatch = 64 * 1024;

// Takes a stage's input: bytes it may change in place, valid during the call.
class Stage {
 public:
  virtual ~Stage() = default;
  // A piece begins; `raw`: its text comes as the file holds it, each newline a CR LF pair (see
  // RawText), rather than as text mode reads it.
  virtual void StartPiece(bool raw) = 0;
  virtual void Feed(char* data, std::size_t size) = 0;
  // All of the piece has been fed; `last`: the input ends with it.
  virtual void EndPiece(bool last) = 0;
};

// Gathers a line pass's output and hands it to the next stage in runs.
class Link final : public ByteSink {
 public:
  explicit Link(Stage& next) : next_(next) { bytes_.reserve(kLinkBatch + kChunkLimit); }
  void Write(const char* data, std::size_t size) override {
    bytes_.append(data, size);
    if (bytes_.size() >= kLinkBatch) Push();
  }
  void Push() {
    if (bytes_.empty()) return;
    next_.Feed(bytes_.data(), bytes_.size());
    bytes_.clear();
  }

 private:
  Stage& next_;
  std::string bytes_;
};

// Writes a text-mode output into raw text: each newline as CR LF.
class CrLfSink final : public ByteSink {
 public:
  explicit CrLfSink(ByteSink& next) : next_(next) {}
  void Write(const char* data, std::size_t size) override {
    if (buffer_.empty()) buffer_.resize(2 * kPart + 32);
    while (size != 0) {
      const std::size_t part = std::min(size, kPart);
      next_.Write(buffer_.data(), scan::CopyWithCrLf(buffer_.data(), data, part));
      data += part;
      size -= part;
    }
  }

 private:
  static constexpr std::size_t kPart = 4096;
  ByteSink& next_;
  std::string buffer_;
};

// A line pass: its input cut into chunks where they lie, as CutChunk cuts text. A chunk
// that a run's end cuts short waits for the next run.
//
// A raw piece is cut at its CR LF line ends instead: a transform that takes raw lines gets each
// line whole where its text fits in a chunk, and the text-mode chunks of a longer line with its
// output written back with CR LF; one that takes raw runs gets the runs as they come.
class LineStage final : public Stage {
 public:
  LineStage(LineTransform& transform, Stage& next, ByteSink* direct, bool count_runs = false)
      : transform_(transform),
        raw_text_(transform.raw_text()),
        next_(next),
        link_(direct == nullptr ? std::make_unique<Link>(next) : nullptr),
        out_(direct != nullptr ? *direct : *link_),
        crlf_sink_(direct != nullptr ? *direct : *link_),
        long_out_(crlf_sink_),
        runs_counter_(false),
        count_runs_(count_runs) {}

  RawText raw_text() const { return raw_text_; }

  void StartPiece(bool raw) override {
    raw_ = raw;
    next_.StartPiece(raw);
  }

  void Feed(char* data, std::size_t size) override;

  void EndPiece(bool last) override;

  std::int64_t chunks_read() const { return chunks_read_ + runs_counter_.starts(); }
  std::int64_t chunks_written() const { return out_.chunks_written() + long_out_.chunks_written(); }

 private:
  void Emit(std::string_view chunk) {
    ++chunks_read_;
    out_.SetChunk(chunk);
    transform_.Chunk(chunk, out_);
  }
  // A chunk of text as text mode reads it, inside a raw piece.
  void EmitText(std::string_view chunk) {
    ++chunks_read_;
    long_out_.SetChunk(chunk);
    transform_.Chunk(chunk, long_out_);
  }

  // Raw runs: all of it at once, but for a CR at the end, which waits for its LF so that no pair
  // is parted. A run of whole lines with nothing held before it may be rewritten in place.
  void FeedRuns(char* data, std::size_t size);
  void Run(char* data, std::size_t size);

  // Raw lines: each line whole while it fits; a line begun in an earlier run is gathered in
  // `carry_` up to its newline, or until it is known to be longer than a chunk, when its
  // text-mode chunks go out as they fill.
  void FeedRawLines(char* data, std::size_t size);
  // A gathered line that reaches kRawLineLimit bytes without a newline holds more than a chunk of
  // text: its first chunk goes out (no CR among those bytes ends the line).
  void CutLong();
  // A line that ends in `line`, from its start (or from a chunk of it when in_long_).
  void EmitLine(char* line, std::size_t size);
  void EndRaw();

  // A raw line of this many bytes without a newline holds more than a chunk of text.
  static constexpr std::size_t kRawLineLimit = kChunkLimit + 2;

  LineTransform& transform_;
  const RawText raw_text_;
  Stage& next_;
  std::unique_ptr<Link> link_;
  PassOutput out_;
  CrLfSink crlf_sink_;
  PassOutput long_out_;  // the output of a long line's text-mode chunks in a raw piece
  std::string carry_;
  bool raw_ = false;
  bool in_long_ = false;          // carry_ holds a long line from one of its text-mode chunks on
  bool whole_lines_ = true;       // the runs so far ended with a newline
  RawChunkCounter runs_counter_;  // counts the chunks of raw runs
  const bool count_runs_;
  std::int64_t chunks_read_ = 0;
};

class BlockStage final : public Stage {
 public:
  BlockStage(BlockTransform& transform, Stage& next) : transform_(transform), next_(next) {}
  void StartPiece(bool raw) override { next_.StartPiece(raw); }
  void Feed(char* data, std::size_t size) override {
    transform_.Block(data, size);
    next_.Feed(data, size);
  }
  void EndPiece(bool last) override { next_.EndPiece(last); }

 private:
  BlockTransform& transform_;
  Stage& next_;
};

}  // namespace kuvane::pieces
