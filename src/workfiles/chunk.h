#pragma once

// The chunk: the unit that every line pass and the viewer read. At most 318 bytes, ending after
// the first newline; a longer line arrives as several chunks, a last line without a newline as a
// chunk without one. A chunk may hold NUL bytes: they are bytes like any other and reach the
// output, so no line is lost or joined to the next.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workfiles/byte_stream.h"

namespace kuvane {

inline constexpr std::size_t kChunkLimit = 318;

struct Chunk {
  std::array<char, kChunkLimit + 2> bytes{};
  std::size_t size = 0;

  std::string_view view() const { return {bytes.data(), size}; }
  bool EndsLine() const { return size != 0 && bytes[size - 1] == '\n'; }
};

// Reads the next chunk; false at the end of input.
bool ReadChunk(ByteSource& source, Chunk& chunk);

// As ReadChunk, without copying when it can: a chunk that lies whole in the reader's buffer is
// viewed there (until the next read); any other is read into `spill` and viewed in it.
bool ReadChunkInPlace(FileReader& reader, Chunk& spill, std::string_view& chunk);

// Reads and drops up to `count` chunks without copying them; returns how many there were.
// The viewer uses it to reach its top line quickly.
std::int64_t SkipChunks(FileReader& source, std::int64_t count);

}  // namespace kuvane
