#pragma once

// A line transform fed the bytes of a CR LF file the two ways a pass may feed it:
// - in text mode: the CR of every CR LF pair dropped, the text cut as ReadChunk cuts it, every
//   newline of the output written as CR LF;
// - as the file holds it: each line of at most kChunkLimit text-mode bytes whole with its CR LF,
//   the output written as it comes; a longer line, and a line ending in a line feed alone, in
//   text mode as above.
// Either way the result is the file's bytes and the count of kept chunks.

#include <cstdint>
#include <string>
#include <string_view>

#include "memory_source.h"
#include "pass/transform.h"
#include "simd/scan.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::testing {

struct Fed {
  std::string bytes;
  std::int64_t chunks_written = 0;
  bool operator==(const Fed&) const = default;
};

// Collects the output, writing each newline as CR LF while `crlf` is set.
class LineEndSink final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    if (!crlf) {
      bytes.append(data, size);
      return;
    }
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') bytes += '\r';
      bytes += data[i];
    }
  }
  bool crlf = false;
  std::string bytes;
};

// Feeds `raw` (bytes as a file holds them) through text mode's chunks.
inline void FeedTextChunks(LineTransform& transform, PassOutput& out, LineEndSink& sink,
                           std::string_view raw) {
  std::string text(raw);
  text.resize(scan::DropCrOfCrLf(text.data(), text.size()));
  sink.crlf = true;
  MemorySource source(text);
  Chunk chunk;
  while (ReadChunk(source, chunk)) {
    out.SetChunk(chunk.view());
    transform.Chunk(chunk.view(), out);
  }
}

inline Fed FeedTextMode(LineTransform& transform, std::string_view raw) {
  LineEndSink sink;
  PassOutput out(sink);
  FeedTextChunks(transform, out, sink, raw);
  sink.crlf = true;
  transform.Finish(out);
  return {sink.bytes, out.chunks_written()};
}

// Whole lines through RawLine from raw[at] on, as a pass feeds a transform that takes raw
// lines; longer lines, and lines that end in a line feed alone, as text-mode chunks.
inline void FeedLinesFrom(LineTransform& transform, PassOutput& out, LineEndSink& sink,
                          std::string_view raw, std::size_t at) {
  while (at < raw.size()) {
    const std::size_t newline = raw.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? raw.size() : newline + 1;
    const std::string_view line = raw.substr(at, end - at);
    at = end;
    const bool lf = line.back() == '\n';
    const bool crlf = lf && line.size() >= 2 && line[line.size() - 2] == '\r';
    if ((crlf || !lf) && line.size() - (crlf ? 1 : 0) <= kChunkLimit) {
      sink.crlf = false;
      out.SetChunk(line);
      transform.RawLine(line, out);
    } else {
      FeedTextChunks(transform, out, sink, line);
    }
  }
}

inline Fed FeedRawLines(LineTransform& transform, std::string_view raw) {
  LineEndSink sink;
  PassOutput out(sink);
  FeedLinesFrom(transform, out, sink, raw, 0);
  sink.crlf = true;
  transform.Finish(out);
  return {sink.bytes, out.chunks_written()};
}

// Whether a line of `raw` ends in a line feed alone: a pass never feeds such a piece at once.
inline bool HasLoneLf(std::string_view raw) {
  for (std::size_t i = 0; i < raw.size(); ++i)
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) return true;
  return false;
}

// As a pass feeds a piece of CR LF lines: its whole lines at once through RawLines where the
// transform takes them so, each line it leaves on its own, the rest line by line. `raw` holds
// no line feed alone.
inline Fed FeedRawLineRuns(LineTransform& transform, std::string_view raw) {
  LineEndSink sink;
  PassOutput out(sink);
  std::size_t at = 0;
  const std::size_t lines_end = raw.rfind('\n') + 1;  // 0 without a newline
  while (at < lines_end) {
    sink.crlf = false;
    out.SetChunk({});
    const std::size_t taken = transform.RawLines(raw.substr(at, lines_end - at), out);
    if (taken == 0 && at == 0) break;
    at += taken;
    if (at == lines_end) break;
    const std::size_t line_end = raw.find('\n', at) + 1;
    FeedLinesFrom(transform, out, sink, raw.substr(0, line_end), at);
    at = line_end;
  }
  FeedLinesFrom(transform, out, sink, raw, at);
  sink.crlf = true;
  transform.Finish(out);
  return {sink.bytes, out.chunks_written()};
}

}  // namespace kuvane::testing
