#pragma once

// Buffered file streams. Binary mode copies bytes unchanged; text mode translates them as the
// program's files have always been read and written: on reading, CR LF becomes one newline (a
// lone CR stays) and a Ctrl-Z byte ends the input; on writing, every newline becomes CR LF.
// Every failure throws FileError. Buffers are kStreamBuffer bytes, so a pass makes one system
// call per buffer, not per chunk. A text-mode writer may instead keep each newline a line feed,
// for a file that came with line feeds alone.

#include <sys/uio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "encoding/line_ends.h"
#include "pass/byte_sink.h"

namespace kuvane {

using encoding::LineEndStyle;

inline constexpr std::size_t kStreamBuffer = 128 * 1024;

// Buffers that the kernel copies file pages into or out of start on a cache line: a copy to a
// destination that is not 32-byte aligned runs several times slower.
inline constexpr std::size_t kBufferAlign = 64;
struct AlignedDelete {
  void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kBufferAlign}); }
};
using AlignedBuffer = std::unique_ptr<char[], AlignedDelete>;
inline AlignedBuffer NewAlignedBuffer(std::size_t size) {
  return AlignedBuffer(new (std::align_val_t{kBufferAlign}) char[size]);
}

// Where bytes come from: a file in text or binary mode.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `max` bytes into `dst`; returns how many, 0 at the end of input.
  virtual std::size_t Read(char* dst, std::size_t max) = 0;
  // As Read, but stops after the first newline, which is copied too.
  virtual std::size_t ReadLine(char* dst, std::size_t max) = 0;
};

enum class Mode { Text, Binary };

// A file to read: its path names it, and an open descriptor of it, when there is one, is read
// instead of the path. A work file is read through the descriptor its creator kept, so that
// whatever stands at its name later is never reached.
struct FileToRead {
  // A path alone is a file read by its name, so a path stands wherever a FileToRead does.
  FileToRead(std::string file_path) : path(std::move(file_path)) {}  // NOLINT(runtime/explicit)
  FileToRead(const char* file_path) : path(file_path) {}             // NOLINT(runtime/explicit)
  FileToRead(std::string file_path, int file_fd) : path(std::move(file_path)), fd(file_fd) {}
  std::string path;
  int fd = -1;  // borrowed; -1: open the path
};

// Reads an existing file from its start.
class FileReader final : public ByteSource {
 public:
  // Reads `file` from its start: its path opened, or its descriptor, when it has one, read by
  // position through a duplicate. That descriptor's offset is neither used nor moved, so that
  // any number of readers and a writer share one open file.
  FileReader(const FileToRead& file, Mode mode);
  // Reads an open descriptor (standard input) from where it stands, through a duplicate of it;
  // `name` stands for it in failures. `before` are bytes already read from it, which come first.
  FileReader(int fd, const std::string& name, Mode mode, std::string before = {});
  ~FileReader() override;
  std::size_t Read(char* dst, std::size_t max) override;
  std::size_t ReadLine(char* dst, std::size_t max) override;
  // Drops up to `count` lines of at most `max` bytes each, as `count` calls of ReadLine would,
  // without copying them; returns how many there were.
  std::int64_t SkipLines(std::int64_t count, std::size_t max);
  // As ReadLine, but without copying: the line in place in the buffer, valid until the next
  // call. Empty when the line does not lie whole in the buffer, or at the end of input; the
  // caller then reads it with ReadLine.
  std::string_view TakeLine(std::size_t max);
  // The file's bytes as it holds them, untranslated, in one system call; 0 at its end. For a
  // reader that translates them itself, before any other read; line_ends() does not see them.
  std::size_t ReadRaw(char* dst, std::size_t max);
  Mode mode() const;
  // The offset in the file of the first byte not yet read.
  std::uint64_t Offset() const;
  // Reads on from `offset` in the file, which in text mode must be where a line or a chunk
  // begins.
  void Seek(std::uint64_t offset);
  // Text mode: how the line ends read so far were written; CR LF while none was read. A file
  // read to its end gives the style to write it back in.
  LineEndStyle line_ends() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// How a FileWriter comes to its file.
enum class Create {
  // Create or truncate the file itself; a symbolic link at its name is never followed (the
  // open fails), so a write cannot land in another file.
  TruncateNoFollow,
  // Write a new temporary file beside the target and rename it over the target at Commit,
  // as AtomicReplace does; the target is untouched until then and the temporary file is
  // removed when the writer is destroyed uncommitted.
  ReplaceAtomically,
};

// In text mode each newline is written as `line_ends` says; binary mode ignores it.
class FileWriter final : public ByteSink {
 public:
  FileWriter(const std::string& path, Mode mode, Create create,
             LineEndStyle line_ends = LineEndStyle::CrLf);
  // Writes to an open descriptor (standard output) through a duplicate of it, which Commit
  // flushes and closes; `name` stands for it in failures.
  FileWriter(int fd, const std::string& name, Mode mode,
             LineEndStyle line_ends = LineEndStyle::CrLf);
  ~FileWriter() override;
  void Write(const char* data, std::size_t size) override;
  void WriteChunk(const char* data, std::size_t size) override;
  void Flush() override;
  // Bytes as the file is to hold them, past any translation, after what was written before.
  void WriteRaw(const char* data, std::size_t size);
  // WriteRaw of each run in turn, with as few writes as the system allows; the runs are used up.
  void WriteRawRuns(std::span<iovec> runs);
  // Text when each newline becomes CR LF; Binary when the bytes are written as they stand
  // (binary mode, or newlines kept as line feeds).
  Mode mode() const;
  // Flushes, closes and (for ReplaceAtomically) renames into place. Throws FileError.
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Copies everything from `source` to `sink` through one buffer.
void Pump(ByteSource& source, ByteSink& sink);

// Read and ReadLine of a source that hands out its bytes in pieces: `peek()` returns the bytes
// available now (empty at the end of input) and `take(n)` consumes the first n of them. Copies
// at most `max` bytes into `dst`; with `line`, stops after the first newline.
template <typename Peek, typename Take>
std::size_t CopyPieces(char* dst, std::size_t max, bool line, Peek peek, Take take) {
  std::size_t done = 0;
  while (done < max) {
    const std::string_view piece = peek();
    if (piece.empty()) break;
    std::size_t n = std::min(max - done, piece.size());
    const void* nl = line ? std::memchr(piece.data(), '\n', n) : nullptr;
    if (nl != nullptr)
      n = static_cast<std::size_t>(static_cast<const char*>(nl) - piece.data()) + 1;
    std::memcpy(dst + done, piece.data(), n);
    take(n);
    done += n;
    if (nl != nullptr) break;
  }
  return done;
}

}  // namespace kuvane
