#include "workfiles/chunk.h"

namespace kuvane {

bool ReadChunk(ByteSource& source, Chunk& chunk) {
  chunk.size = source.ReadLine(chunk.bytes.data(), kChunkLimit);
  // The size is at most 318, so the terminator always fits the 320-byte array.
  chunk.bytes[chunk.size] = '\0';
  return chunk.size != 0;
}

std::int64_t SkipChunks(ByteSource& source, std::int64_t count) {
  return count <= 0 ? 0 : source.SkipLines(count, kChunkLimit);
}

}  // namespace kuvane
