#include "workfiles/viewer_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/file_io.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {

namespace {

// What a file was when its index was recorded; nullopt for what is no regular file.
std::optional<FileIdentity> RegularFileIdentity(const FileToRead& file) {
  struct stat info {};
  const int got = file.fd >= 0 ? ::fstat(file.fd, &info) : ::stat(file.path.c_str(), &info);
  if (got != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return IdentityOf(info);
}

struct StoredIndex {
  FileIdentity identity;
  ChunkMarks marks;
};

// The indexes of the files on display: the two work files and the source, a few at most.
struct Indexes {
  std::mutex mutex;
  std::map<std::string, StoredIndex> by_path;
};

Indexes& TheIndexes() {
  static Indexes indexes;
  return indexes;
}

}  // namespace

void StoreChunkIndex(const FileToRead& file, ChunkMarks marks) {
  const std::string& path = file.path;
  Indexes& indexes = TheIndexes();
  const std::optional<FileIdentity> identity = RegularFileIdentity(file);
  std::lock_guard lock(indexes.mutex);
  if (!identity || marks.empty() || marks.front().chunk != 0 || marks.front().offset != 0) {
    indexes.by_path.erase(path);
    return;
  }
  indexes.by_path[path] = StoredIndex{*identity, std::move(marks)};
}

void CopyChunkIndex(const std::string& from, const FileToRead& to) {
  ChunkMarks marks;
  {
    Indexes& indexes = TheIndexes();
    std::lock_guard lock(indexes.mutex);
    const auto it = indexes.by_path.find(from);
    if (it != indexes.by_path.end()) marks = it->second.marks;
  }
  StoreChunkIndex(to, std::move(marks));
}

void DropChunkIndex(const std::string& path) {
  Indexes& indexes = TheIndexes();
  std::lock_guard lock(indexes.mutex);
  indexes.by_path.erase(path);
}

namespace {

// The last mark before the first for which `after` holds, in the valid index of `path`.
template <typename After>
std::optional<ChunkMark> LastMarkBefore(const FileToRead& file, After after) {
  const std::string& path = file.path;
  Indexes& indexes = TheIndexes();
  const std::optional<FileIdentity> identity = RegularFileIdentity(file);
  std::lock_guard lock(indexes.mutex);
  const auto it = indexes.by_path.find(path);
  if (it == indexes.by_path.end()) return std::nullopt;
  if (!identity || *identity != it->second.identity) {
    // Changed since: read from the start from now on.
    indexes.by_path.erase(it);
    return std::nullopt;
  }
  const ChunkMarks& marks = it->second.marks;
  const auto first_after = std::find_if(marks.begin() + 1, marks.end(), after);
  return *(first_after - 1);  // the first mark is chunk 0 of line 0
}

// Reads chunks from `reader` standing at `from` until `done` says so or the file ends.
struct Walk {
  std::int64_t chunk = 0;
  std::int64_t line_ends = 0;
  bool open_line = false;  // the last chunk read ends no line
};
template <typename Done>
void WalkChunks(FileReader& reader, Walk& walk, Done done) {
  Chunk spill;
  std::string_view chunk;
  while (!done(walk) && ReadChunkInPlace(reader, spill, chunk)) {
    ++walk.chunk;
    walk.open_line = chunk.empty() || chunk.back() != '\n';
    if (!walk.open_line) ++walk.line_ends;
  }
}

// A walk from `mark`, or from the start without one.
Walk StartAt(FileReader& reader, const std::optional<ChunkMark>& mark) {
  if (!mark) return {};
  reader.Seek(mark->offset);
  return Walk{mark->chunk, mark->line, false};
}

}  // namespace

std::optional<ChunkMark> NearestChunkMark(const FileToRead& file, std::int64_t chunk) {
  return LastMarkBefore(file, [chunk](const ChunkMark& m) { return m.chunk > chunk; });
}

std::int64_t ChunkOfLine(const FileToRead& file, std::int64_t line) {
  if (line <= 0) return 0;
  // The line starts after its predecessor's line end, so after the last mark of a line before.
  const std::optional<ChunkMark> mark =
      LastMarkBefore(file, [line](const ChunkMark& m) { return m.line >= line; });
  FileReader reader(file, Mode::Text);
  Walk walk = StartAt(reader, mark);
  WalkChunks(reader, walk, [line](const Walk& w) { return w.line_ends >= line; });
  return walk.chunk;
}

std::int64_t LineOfChunk(const FileToRead& file, std::int64_t chunk) {
  FileReader reader(file, Mode::Text);
  Walk walk = StartAt(reader, NearestChunkMark(file, std::max<std::int64_t>(chunk, 0)));
  WalkChunks(reader, walk, [chunk](const Walk& w) { return w.chunk >= chunk; });
  return walk.line_ends;
}

std::int64_t LineCount(const FileToRead& file) {
  FileReader reader(file, Mode::Text);
  Walk walk = StartAt(reader, NearestChunkMark(file, INT64_MAX));
  WalkChunks(reader, walk, [](const Walk&) { return false; });
  return walk.line_ends + (walk.open_line ? 1 : 0);
}

std::int64_t SeekToChunk(FileReader& reader, const FileToRead& file, std::int64_t chunk) {
  if (chunk <= 0) return 0;
  const std::optional<ChunkMark> mark = NearestChunkMark(file, chunk);
  if (!mark) return SkipChunks(reader, chunk);
  reader.Seek(mark->offset);
  return mark->chunk + SkipChunks(reader, chunk - mark->chunk);
}

}  // namespace kuvane
