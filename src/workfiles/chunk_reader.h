#pragma once

// Reading a file chunk by chunk (see pass/chunk.h), as the viewer, find and Open do.

#include <cstdint>
#include <string_view>

#include "pass/chunk.h"
#include "workfiles/byte_stream.h"

namespace kuvane {

// Reads the next chunk; false at the end of input.
bool ReadChunk(ByteSource& source, Chunk& chunk);

// As ReadChunk, without copying when it can: a chunk that lies whole in the reader's buffer is
// viewed there (until the next read); any other is read into `spill` and viewed in it.
bool ReadChunkInPlace(FileReader& reader, Chunk& spill, std::string_view& chunk);

// Reads and drops up to `count` chunks without copying them; returns how many there were.
// The viewer uses it to reach its top line quickly.
std::int64_t SkipChunks(FileReader& source, std::int64_t count);

}  // namespace kuvane
