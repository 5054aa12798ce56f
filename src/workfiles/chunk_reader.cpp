#include "workfiles/chunk_reader.h"

namespace kuvane {

bool ReadChunk(ByteSource& source, Chunk& chunk) {
  chunk.size = source.ReadLine(chunk.bytes.data(), kChunkLimit);
  chunk.bytes[chunk.size] = '\0';
  return chunk.size != 0;
}

bool ReadChunkInPlace(FileReader& reader, Chunk& spill, std::string_view& chunk) {
  chunk = reader.TakeLine(kChunkLimit);
  if (!chunk.empty()) return true;
  if (!ReadChunk(reader, spill)) return false;
  chunk = spill.view();
  return true;
}

std::int64_t SkipChunks(FileReader& source, std::int64_t count) {
  return count <= 0 ? 0 : source.SkipLines(count, kChunkLimit);
}

}  // namespace kuvane
