#pragma once

// The chunk: the unit that every line pass and the viewer read. At most kChunkLimit bytes of
// text, ending after the first newline; a longer line arrives as several chunks, a last line
// without a newline as a chunk without one. A chunk may hold NUL bytes: they are bytes like any
// other and reach the output, so no line is lost or joined to the next.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "simd/scan.h"

namespace kuvane {

inline constexpr std::size_t kChunkLimit = 318;

struct Chunk {
  std::array<char, kChunkLimit + 2> bytes{};
  std::size_t size = 0;

  std::string_view view() const { return {bytes.data(), size}; }
  bool EndsLine() const { return size != 0 && bytes[size - 1] == '\n'; }
};

// A line's text, its newline counted, is cut every kChunkLimit bytes: byte `x` of it lies in the
// line's chunk ChunkOfByte(x), at ColumnInChunk(x) of that chunk.
inline constexpr std::size_t ChunkOfByte(std::size_t x) { return x / kChunkLimit; }
inline constexpr std::size_t ColumnInChunk(std::size_t x) { return x % kChunkLimit; }

// The chunks of a line with `text` bytes of text before its newline: the last one the newline
// alone when the text fills the others.
inline constexpr std::size_t LineChunks(std::size_t text) { return ChunkOfByte(text) + 1; }

// How a chunk that holds `held` bytes so far goes on in the text data[0..size): the bytes it
// takes, and whether it is then complete, having reached its newline or kChunkLimit bytes. An
// incomplete chunk may go on in the bytes that follow, unless the text ends.
struct ChunkCut {
  std::size_t take;
  bool complete;
};
inline ChunkCut CutChunk(const char* data, std::size_t size, std::size_t held = 0) {
  const std::size_t room = kChunkLimit - held;
  const std::size_t window = std::min(room, size);
  if (const char* nl = scan::FindNewline(data, window))
    return {static_cast<std::size_t>(nl - data) + 1, true};
  return {window, window == room};
}

}  // namespace kuvane
