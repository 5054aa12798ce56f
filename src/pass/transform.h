#pragma once

// What every conversion implements: a line transform, fed the text chunk by chunk (or as the
// file holds it, see RawText), or a block transform, which changes bytes in place. The window,
// kuvane-batch and the benchmarks run them all through the same piece pipeline, so a pass gives
// the same bytes wherever it runs.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pass/byte_sink.h"
#include "pass/chunk.h"

namespace kuvane {

// The new result as a line transform writes it.
class PassOutput {
 public:
  explicit PassOutput(ByteSink& sink) : sink_(sink) {}
  // The chunk being transformed. Written back unchanged, it is known to hold no newline but its
  // last byte, which spares the sink a search.
  void SetChunk(std::string_view chunk) { chunk_ = chunk; }
  // A counted run: exactly these bytes.
  void Write(std::string_view bytes) {
    if (bytes.data() == chunk_.data() && bytes.size() == chunk_.size()) {
      sink_.WriteChunk(bytes.data(), bytes.size());
    } else {
      sink_.Write(bytes.data(), bytes.size());
    }
  }
  // Bytes that hold no newline unless as their last byte, as a chunk changed without adding
  // one: written as Write writes them, but the sink need not search them.
  void WriteChunkBytes(std::string_view bytes) { sink_.WriteChunk(bytes.data(), bytes.size()); }
  // A chunk that a deletion pass keeps: written as read and counted.
  void WriteKeptChunk(std::string_view chunk) {
    Write(chunk);
    ++chunks_written_;
  }
  // Chunks that a deletion pass keeps, written already as one run of bytes.
  void CountKeptChunks(std::int64_t count) { chunks_written_ += count; }
  std::int64_t chunks_written() const { return chunks_written_; }

 private:
  ByteSink& sink_;
  std::string_view chunk_;
  std::int64_t chunks_written_ = 0;
};

// How a line transform may be fed the text of a CR LF file as the file holds it, each newline
// still its CR LF pair, so that a pass need not translate the line ends on the way in and out.
enum class RawText {
  No,  // only text-mode chunks
  // RawLine takes each whole line of at most kChunkLimit bytes as text mode reads it, as the file
  // holds it: ending in CR LF (or the input's last line, without a newline). The transform writes
  // what it writes for that line's text-mode chunk, with CR LF for its newline. The CR before a
  // line's LF belongs to the line end, never to the line's text. Chunk still takes the
  // text-mode chunks of longer lines, and of any other text.
  Lines,
  // Any run of bytes, cut anywhere, with CR LF line ends: the output does not depend on where the
  // runs are cut, and every CR and LF comes out as it went in without changing what is around it.
  Runs,
};

// A line pass's rule: one chunk in, its output bytes out. The chunk's view is valid during the
// call only and is not NUL-terminated.
class LineTransform {
 public:
  virtual ~LineTransform() = default;
  virtual void Chunk(std::string_view chunk, PassOutput& out) = 0;
  virtual RawText raw_text() const { return RawText::No; }
  // A whole line as a Lines transform takes it; most transforms treat it as any chunk.
  virtual void RawLine(std::string_view line, PassOutput& out) { Chunk(line, out); }
  // Whole lines as a Lines transform takes them, the first from its start, the last ending in its
  // newline, none ending in a line feed alone, however long: the first of them written as RawLine
  // and Chunk would write them line by line. Returns how many bytes of whole lines it took: 0
  // where the transform takes lines one by one, less than all before a line it leaves to that.
  virtual std::size_t RawLines(std::string_view lines, PassOutput& out) {
    (void)lines;
    (void)out;
    return 0;
  }
  // A Runs transform whose every change keeps its size may rewrite a run of whole lines (it ends
  // with a newline or the input) where it lies, instead of writing it through Chunk; returns
  // whether it did.
  virtual bool RewriteInPlace(char* data, std::size_t size) {
    (void)data;
    (void)size;
    return false;
  }
  // End of input: writes whatever the transform still holds (a carried lead byte, the held-back
  // chunks of an undecided line).
  virtual void Finish(PassOutput& out) { (void)out; }
};

// A block pass's rule: bytes changed in place, with no regard to lines.
class BlockTransform {
 public:
  virtual ~BlockTransform() = default;
  virtual void Block(char* data, std::size_t size) = 0;
};

enum class Recount {
  None,           // the result's line count stays as it was
  ChunksRead,     // one line per chunk read
  ChunksWritten,  // one line per chunk kept, then the converted top line is clamped
};

}  // namespace kuvane
