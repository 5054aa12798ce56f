#include "workfiles/viewer_index.h"

#include <sys/stat.h>

#include <algorithm>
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

std::optional<ChunkMark> NearestChunkMark(const FileToRead& file, std::int64_t chunk) {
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
  const auto after =
      std::upper_bound(marks.begin(), marks.end(), chunk,
                       [](std::int64_t c, const ChunkMark& m) { return c < m.chunk; });
  return *(after - 1);  // the first mark is chunk 0
}

std::int64_t SeekToChunk(FileReader& reader, const FileToRead& file, std::int64_t chunk) {
  if (chunk <= 0) return 0;
  const std::optional<ChunkMark> mark = NearestChunkMark(file, chunk);
  if (!mark) return SkipChunks(reader, chunk);
  reader.Seek(mark->offset);
  return mark->chunk + SkipChunks(reader, chunk - mark->chunk);
}

}  // namespace kuvane
