#pragma once

// Where the chunks of a file start: the byte offset of about every 1024th chunk, recorded while
// Open and the passes write the file (they see every newline already), so that the viewer, find
// or go-to-row reach any chunk by one seek and a skip of at most 1023 chunks instead of reading
// the file from its start. An index belongs to the file as it was when it was recorded (device,
// inode, size, modification time); once the file differs, the index is dropped and the file is
// read from its start as before.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workfiles/byte_stream.h"

namespace kuvane {

inline constexpr std::int64_t kIndexEvery = 1024;

// A chunk's number (from 0), the offset of its first byte in the file, and the number of line
// ends before it: the line it belongs to, counted from 0.
struct ChunkMark {
  std::int64_t chunk = 0;
  std::uint64_t offset = 0;
  std::int64_t line = 0;
};

// Marks in order of their chunks; two marks in a row are at most kIndexEvery chunks apart, and
// the first is chunk 0 at offset 0.
using ChunkMarks = std::vector<ChunkMark>;

// Records the marks of a file written chunk by chunk, as Open writes it.
class ChunkIndexBuilder {
 public:
  // A chunk starts at `offset`; `ends_line` when it ends with a newline.
  void Chunk(std::uint64_t offset, bool ends_line) {
    if (chunks_ % kIndexEvery == 0) marks_.push_back({chunks_, offset, line_ends_});
    ++chunks_;
    if (ends_line) ++line_ends_;
  }
  ChunkMarks Take() { return std::move(marks_); }

 private:
  std::int64_t chunks_ = 0;
  std::int64_t line_ends_ = 0;
  ChunkMarks marks_;
};

// Keeps `marks` for the file at `path` as it is now, in place of any index it had. A file that
// cannot be examined keeps none.
// The file is examined through its descriptor when it has one.
void StoreChunkIndex(const FileToRead& file, ChunkMarks marks);
// The index of `from` becomes that of `to` as it is now: for a pass that changes no byte's
// place. `to` keeps none when `from` has none.
void CopyChunkIndex(const std::string& from, const FileToRead& to);
// Drops the index of `path`.
void DropChunkIndex(const std::string& path);

// The last mark at or before chunk `chunk` (>= 0) of the file at `path` as it is now; nullopt
// when it has no valid index. Find and go-to-row start their reading there.
std::optional<ChunkMark> NearestChunkMark(const FileToRead& file, std::int64_t chunk);

// Where line `line` (from 0) of the file at `path` starts: its first chunk, or the chunk count
// when the file has no such line. Reads at most about kIndexEvery chunks when the file has a
// valid index, else the file from its start.
std::int64_t ChunkOfLine(const FileToRead& file, std::int64_t line);
// The line (from 0) that chunk `chunk` belongs to, past the end the line after the last line
// end; and the number of lines of the file, a last line without its newline counted. Each reads
// as ChunkOfLine reads.
std::int64_t LineOfChunk(const FileToRead& file, std::int64_t chunk);
std::int64_t LineCount(const FileToRead& file);

// Moves `reader`, which reads `path` in text mode and has read nothing yet, to the start of
// chunk `chunk`: by its index when it has a valid one, else by reading from the start. Returns
// the chunk reached: `chunk`, or fewer when the file has fewer.
std::int64_t SeekToChunk(FileReader& reader, const FileToRead& file, std::int64_t chunk);

}  // namespace kuvane
