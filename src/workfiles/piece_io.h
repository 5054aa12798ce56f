#pragma once

// What a run of the piece pipeline is given and gives back: each worker's chain of passes,
// where its input comes from and its output goes, and what it counted.

#include <sys/uio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <vector>

#include "pass/transform.h"
#include "workfiles/byte_stream.h"
#include "workfiles/viewer_index.h"

namespace kuvane {

// One pass of a chain as one worker runs it: a line transform or a block transform, not owned.
struct ChainStage {
  LineTransform* line = nullptr;
  BlockTransform* block = nullptr;
};
using StageChain = std::vector<ChainStage>;

struct PieceCounts {
  std::int64_t chunks_read = 0;     // chunks read by the first line pass, when counted
  std::int64_t chunks_written = 0;  // chunks kept by the last line pass
  std::uint64_t bytes_read = 0;     // bytes of input, as the file holds them
  ChunkMarks marks;                 // the output's chunk index, when it was asked for
  std::int64_t chunks = 0;          // the output's chunks, then
  ChunkMarks source_marks;          // the input's chunk index, when it was asked for
  // Text mode: whether a CR LF pair, and a line feed alone, ended a line of the input.
  bool read_crlf = false;
  bool read_lone_lf = false;
  // The input's line-end style as FileReader::line_ends() tells it.
  LineEndStyle line_ends() const {
    return read_lone_lf && !read_crlf ? LineEndStyle::Lf : LineEndStyle::CrLf;
  }
};

// Where the pieces come from and go to. `read` is called under a lock, one call at a time;
// `write` in input order, one call at a time.
struct PieceIo {
  Mode mode = Mode::Text;         // of the input
  Mode output_mode = Mode::Text;  // Text: each newline written as CR LF; Binary: as it stands
  // The input's size when it is known, else 0: an input that fits in one piece needs no thread.
  std::uint64_t size_hint = 0;
  // Text mode: record where the output's chunks start (ChunkMarks), for the viewer.
  bool index_chunks = false;
  // Text mode: record where the input's chunks start too.
  bool index_source = false;
  // Count the chunks the first line pass reads (PieceCounts::chunks_read), which costs a scan of
  // every raw piece; off where nobody looks at the count.
  bool count_chunks_read = true;
  std::function<std::size_t(char* dst, std::size_t max)> read;
  std::function<void(const char* data, std::size_t size)> write;
  // Where set, a piece's result goes here as runs in order, as if each went to `write`, and short
  // runs are no longer gathered into large ones first. The runs may be used up.
  std::function<void(std::span<iovec> runs)> write_runs;
  // Told the bytes read so far about every kProgressInterval while the run lasts (between
  // pieces when the calling thread does the work), on the thread that called RunPieces (a window's,
  // which may paint meanwhile); returning false stops the run, which then throws PiecesStopped.
  std::function<bool(std::uint64_t bytes_read)> progress;
  // Told a failure before the workers are waited for (one may sit in a read of an idle pipe).
  std::function<void(std::exception_ptr failure)> failing;
};

inline constexpr std::chrono::milliseconds kProgressInterval{50};

struct PiecesStopped : std::exception {
  const char* what() const noexcept override { return "stopped"; }
};

}  // namespace kuvane
