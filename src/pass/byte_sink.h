#pragma once

// Where the bytes a pass writes go: a file, the next pass, a piece's result.

#include <cstddef>

namespace kuvane {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
  // As Write, for bytes that hold no newline unless as their last byte, as a chunk does: a
  // text-mode sink need not search them.
  virtual void WriteChunk(const char* data, std::size_t size) { Write(data, size); }
  // Pushes buffered bytes to the file; throws FileError when they cannot be written.
  virtual void Flush() {}
};

}  // namespace kuvane
