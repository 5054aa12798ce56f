#pragma once

// A piece's result as its worker writes it, until its turn to be written comes.

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pass/byte_sink.h"
#include "platform/scratch_file.h"
#include "workfiles/byte_stream.h"
#include "workfiles/piece_io.h"
#include "workfiles/piece_stages.h"
#include "workfiles/raw_chunk_counter.h"
#include "workfiles/viewer_index.h"

namespace kuvane::pieces {

// A piece's result as the file is to hold it: a run of segments, each either bytes of the
// piece's input that come out as they stand, written from where they lie, or bytes gathered in
// memory up to a limit; what goes beyond the limit waits before them in a scratch file (the
// widest tab stops can make megabytes of one line). Unless the output takes many runs in one
// write, a short run of the input between gathered bytes is gathered too, so that the file is
// written in large runs.
class ResultBytes {
 public:
  ResultBytes(std::size_t limit, bool gather)
      : limit_(limit), short_input_(gather ? kShortInput : 0) {}

  std::size_t limit() const { return limit_; }
  // The piece's input, as long as the result is gathered.
  void SetInput(const char* input, std::size_t size) {
    input_ = input;
    input_size_ = size;
  }
  bool InInput(const char* data, std::size_t size) const {
    return input_ != nullptr && data >= input_ && size <= input_size_ &&
           data - input_ <= static_cast<std::ptrdiff_t>(input_size_ - size);
  }
  // Bytes of the input, as they stand: they wait until the run they are part of is known.
  void AddInput(const char* data, std::size_t size) {
    if (data != run_end_) {
      PlaceRun();
      run_ = data;
    }
    run_end_ = data + size;
  }
  // Room for `size` <= limit() more bytes, and the slack of a CR LF copy past them.
  char* Room(std::size_t size) {
    PlaceRun();
    if (used_ + size > limit_) Spill();
    Reserve(used_ + size);
    return buffer_.get() + used_;
  }
  // `size` bytes were put in the room.
  void Added(std::size_t size) {
    if (size == 0) return;
    if (!segments_.empty() && !segments_.back().input) {
      segments_.back().size += size;
    } else {
      segments_.push_back({false, used_, size});
    }
    used_ += size;
    total_ += size;
  }
  std::uint64_t size() const {
    return spilled_ + total_ + static_cast<std::uint64_t>(run_end_ - run_);
  }

  void WriteTo(const PieceIo& io);

 private:
  struct Segment {
    bool input;  // of the input, else of the buffer
    std::size_t offset;
    std::size_t size;
  };
  // A run of the input shorter than this is gathered when bytes are gathered after it.
  static constexpr std::size_t kShortInput = 16 * 1024;

  const char* Bytes(const Segment& segment) const {
    return (segment.input ? input_ : buffer_.get()) + segment.offset;
  }

  // The run of the input waiting is a segment of its own, or gathered when it is short.
  void PlaceRun();

  // Grows by doubling up to the limit.
  void Reserve(std::size_t size);

  // Everything placed so far goes to the scratch file.
  void Spill();

  std::size_t limit_;
  std::size_t short_input_;
  const char* input_ = nullptr;
  std::size_t input_size_ = 0;
  const char* run_ = nullptr;  // the run of the input not yet placed
  const char* run_end_ = nullptr;
  std::vector<Segment> segments_;
  std::vector<iovec> runs_;  // the segments as the output takes them
  std::uint64_t total_ = 0;  // bytes in the segments
  AlignedBuffer buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::unique_ptr<ScratchFile> scratch_;
  std::uint64_t spilled_ = 0;
};

// The end of a worker's chain: writes the piece's result into the piece's ResultBytes, with
// `crlf` each newline as CR LF (but in a raw piece, whose newlines are CR LF already), and
// counts its chunks.
class PieceResult final : public Stage, public ByteSink {
 public:
  PieceResult(bool crlf, bool index) : crlf_(crlf), text_(crlf), index_(index) {}

  void Bind(ResultBytes& bytes) { bytes_ = &bytes; }
  void StartPiece(bool raw) override {
    text_ = crlf_ && !raw;
    index_of_.Start();
  }
  void Feed(char* data, std::size_t size) override;
  void EndPiece(bool last) override {
    if (last) index_of_.End(bytes_->size());
  }
  void Write(const char* data, std::size_t size) override;

  // The piece's chunk starts as (chunk, offset) from the piece's first chunk and byte, every
  // kIndexEvery chunks, and how many chunks start in the piece.
  const ChunkMarks& marks() const { return index_of_.marks(); }
  std::int64_t starts() const { return index_of_.starts(); }
  std::int64_t line_ends() const { return index_of_.line_ends(); }

 private:
  void Put(const char* data, std::size_t size);

  const bool crlf_;  // the output is in text mode
  bool text_;        // each newline is to be written as CR LF: text mode, and not raw
  bool index_;
  ResultBytes* bytes_ = nullptr;
  // The result's index. Where the newlines are not written as CR LF, each is one byte and a
  // CR before one is text.
  RawChunkCounter index_of_{true, crlf_};
};

}  // namespace kuvane::pieces
