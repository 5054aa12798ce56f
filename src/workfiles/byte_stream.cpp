#include "workfiles/byte_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "pass/text_mode.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "simd/scan.h"

namespace kuvane {

namespace {

// How much text a FileWriter stages before translating it: small enough to stay in the cache.
constexpr std::size_t kTextStage = 16 * 1024;
// A chunk written whole is at most this long; a longer write takes the searching path.
constexpr std::size_t kChunkBytes = 4 * 1024;

}  // namespace

// ---------------------------------------------------------------------------------------------

struct FileReader::Impl {
  std::string path;
  FileDescriptor file;
  Mode mode = Mode::Binary;
  // A read fills the buffer from kBufferAlign on, so that the kernel copies to an aligned
  // address; a CR held back from the previous buffer goes in the byte before. Allocated when
  // first filled: a block pass reads straight into its own buffer and never needs it.
  AlignedBuffer buffer;
  std::size_t pos = 0;
  std::size_t end = 0;
  bool at_end = false;    // the file gave 0 bytes, or a Ctrl-Z ended the text
  bool carry_cr = false;  // a CR ended the last buffer: whether it pairs with a LF is not known yet
  std::uint64_t file_read = 0;  // bytes read from the file so far, `before` included
  std::string before;           // bytes read from the file before this reader, handed out first
  std::size_t before_at = 0;
  bool read_crlf = false;     // a CR LF pair has been read
  bool read_lone_lf = false;  // a LF without a CR before it has been read
  bool by_position = false;   // reads at `position` with pread, leaving the offset alone
  std::uint64_t position = 0;

  std::size_t ReadFile(char* dst, std::size_t max) {
    if (!by_position) return ReadSome(file.get(), dst, max, path);
    const ssize_t n = TryReadSomeAt(file.get(), dst, max, static_cast<off_t>(position));
    if (n < 0) ThrowFileError(path, "read");
    position += static_cast<std::uint64_t>(n);
    return static_cast<std::size_t>(n);
  }

  std::size_t TakeBefore(char* dst, std::size_t max) {
    const std::size_t n = std::min(max, before.size() - before_at);
    std::memcpy(dst, before.data() + before_at, n);
    before_at += n;
    return n;
  }

  // Makes at least one byte available; false at the end of input. In text mode the buffer
  // holds raw bytes cut at a Ctrl-Z, and never ends with a CR whose next byte is still unread,
  // so that a CR LF pair always lies within one buffer.
  bool Fill() {
    while (pos == end) {
      if (at_end) return false;
      if (!buffer) buffer = NewAlignedBuffer(kBufferAlign + kStreamBuffer);
      std::size_t start = kBufferAlign;
      if (carry_cr) {
        buffer[--start] = '\r';
        carry_cr = false;
      }
      char* const b = buffer.get() + start;
      const std::size_t n = before_at < before.size()
                                ? TakeBefore(buffer.get() + kBufferAlign, kStreamBuffer)
                                : ReadFile(buffer.get() + kBufferAlign, kStreamBuffer);
      file_read += n;
      if (n == 0) at_end = true;
      std::size_t size = kBufferAlign + n - start;
      if (mode == Mode::Text) {
        if (const char* z = FindTextEnd(b, size)) {
          size = static_cast<std::size_t>(z - b);
          at_end = true;
        }
        if (!at_end && EndsWithHeldCr(b, size)) {
          carry_cr = true;
          --size;
        }
      }
      pos = start;
      end = start + size;
    }
    return true;
  }

  // Moves past the next line of at most `max` bytes of text, copying it to `dst` unless that is
  // null. In text mode the CR of a CR LF pair is dropped on the way.
  std::size_t Line(char* dst, std::size_t max) {
    std::size_t done = 0;
    while (done < max && Fill()) {
      const char* const p = buffer.get() + pos;
      const std::size_t room = max - done;
      const std::size_t avail = end - pos;
      if (mode == Mode::Binary) {
        const std::size_t window = std::min(room, avail);
        const char* nl = scan::FindNewline(p, window);
        const std::size_t n = nl != nullptr ? static_cast<std::size_t>(nl - p) + 1 : window;
        if (dst != nullptr) std::memcpy(dst + done, p, n);
        pos += n;
        done += n;
        if (nl != nullptr) break;
        continue;
      }
      // Text: look one byte further than there is room for, since a CR LF pair takes two raw
      // bytes for one byte of text.
      const std::size_t window = std::min(room + 1, avail);
      const char* nl = scan::FindNewline(p, window);
      if (nl != nullptr) {
        const auto k = static_cast<std::size_t>(nl - p);       // raw bytes before the LF
        const std::size_t text = TextBeforeNewline(p, k) + 1;  // bytes of text up to the newline
        const bool pair = text == k;
        if (text <= room) {
          (pair ? read_crlf : read_lone_lf) = true;
          if (dst != nullptr) {
            std::memcpy(dst + done, p, pair ? k - 1 : k);
            dst[done + text - 1] = '\n';
          }
          pos += k + 1;
          done += text;
          break;
        }
      }
      // No newline fits: the bytes up to the room's end are text as they stand (a CR among
      // them has no LF after it).
      const std::size_t n = std::min(room, avail);
      if (dst != nullptr) std::memcpy(dst + done, p, n);
      pos += n;
      done += n;
    }
    return done;
  }
};

FileReader::FileReader(const FileToRead& file, Mode mode) : impl_(std::make_unique<Impl>()) {
  impl_->path = file.path;
  impl_->mode = mode;
  if (file.fd < 0) {
    impl_->file = OpenFile(file.path, O_RDONLY, "open");
  } else {
    impl_->file = DuplicateDescriptor(file.fd, file.path);
    impl_->by_position = true;
  }
  ::posix_fadvise(impl_->file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileReader::FileReader(int fd, const std::string& name, Mode mode, std::string before)
    : impl_(std::make_unique<Impl>()) {
  impl_->path = name;
  impl_->mode = mode;
  impl_->before = std::move(before);
  impl_->file = DuplicateDescriptor(fd, name);
}

FileReader::~FileReader() = default;

std::size_t FileReader::Read(char* dst, std::size_t max) {
  Impl& s = *impl_;
  std::size_t done = 0;
  if (s.mode == Mode::Text) {
    while (done < max) {
      const std::size_t n = s.Line(dst + done, max - done);
      if (n == 0) break;
      done += n;
    }
    return done;
  }
  while (done < max) {
    if (s.pos == s.end && !s.at_end && max - done >= kStreamBuffer &&
        s.before_at == s.before.size()) {
      // A whole buffer's worth goes straight to the caller, sparing a copy.
      const std::size_t n = s.ReadFile(dst + done, max - done);
      s.file_read += n;
      if (n == 0) s.at_end = true;
      done += n;
      continue;
    }
    if (!s.Fill()) break;
    const std::size_t n = std::min(max - done, s.end - s.pos);
    std::memcpy(dst + done, s.buffer.get() + s.pos, n);
    s.pos += n;
    done += n;
  }
  return done;
}

std::size_t FileReader::ReadLine(char* dst, std::size_t max) { return impl_->Line(dst, max); }

std::string_view FileReader::TakeLine(std::size_t max) {
  Impl& s = *impl_;
  if (!s.Fill()) return {};
  char* const p = s.buffer.get() + s.pos;
  const std::size_t avail = s.end - s.pos;
  const bool text = s.mode == Mode::Text;
  // In text mode one byte more is looked at, as in Line: a CR LF pair is one byte of text.
  const std::size_t window = std::min(text ? max + 1 : max, avail);
  if (const char* nl = scan::FindNewline(p, window)) {
    const auto k = static_cast<std::size_t>(nl - p);
    const std::size_t size = text ? TextBeforeNewline(p, k) + 1 : k + 1;
    const bool pair = size == k;
    if (size <= max) {
      if (text) (pair ? s.read_crlf : s.read_lone_lf) = true;
      if (pair) p[k - 1] = '\n';  // the pair becomes its newline where it stands
      s.pos += k + 1;
      return {p, size};
    }
  }
  if (avail <= max) return {};  // the line goes on in the next buffer
  s.pos += max;
  return {p, max};
}

std::size_t FileReader::ReadRaw(char* dst, std::size_t max) {
  Impl& s = *impl_;
  const std::size_t n =
      s.before_at < s.before.size() ? s.TakeBefore(dst, max) : s.ReadFile(dst, max);
  s.file_read += n;
  return n;
}

std::uint64_t FileReader::Offset() const {
  const Impl& s = *impl_;
  return s.file_read - (s.end - s.pos) - (s.carry_cr ? 1 : 0);
}

void FileReader::Seek(std::uint64_t offset) {
  Impl& s = *impl_;
  if (s.by_position)
    s.position = offset;
  else if (::lseek(s.file.get(), static_cast<off_t>(offset), SEEK_SET) < 0)
    ThrowFileError(s.path, "seek");
  s.file_read = offset;
  s.pos = s.end = 0;
  s.at_end = false;
  s.carry_cr = false;
  s.before_at = s.before.size();
}

Mode FileReader::mode() const { return impl_->mode; }

LineEndStyle FileReader::line_ends() const {
  return impl_->read_lone_lf && !impl_->read_crlf ? LineEndStyle::Lf : LineEndStyle::CrLf;
}

std::int64_t FileReader::SkipLines(std::int64_t count, std::size_t max) {
  std::int64_t skipped = 0;
  while (skipped < count && impl_->Line(nullptr, max) != 0) ++skipped;
  return skipped;
}

// ---------------------------------------------------------------------------------------------

struct FileWriter::Impl {
  std::string path;  // the name the caller gave, for messages
  // The file written: one of its own (a work file, a duplicate of standard output), or the
  // temporary of an atomic replacement.
  FileDescriptor file;
  std::optional<AtomicReplace> replace;
  int fd = -1;  // the descriptor written to, whichever holds it
  Mode mode = Mode::Binary;
  // The bytes as the file gets them, allocated at the first byte that is not written straight
  // through. Text mode keeps room for one staged batch, translated, plus the slack that
  // translating 32 bytes a round may overrun.
  AlignedBuffer buffer;
  std::size_t used = 0;
  // Text mode: newlines are staged as they are and translated to CR LF a batch at a time, so
  // each call only copies and the translation runs over long spans.
  std::unique_ptr<char[]> stage;
  std::size_t staged = 0;

  char* Buffer() {
    if (!buffer) {
      buffer = NewAlignedBuffer(mode == Mode::Text ? kStreamBuffer + 2 * kTextStage + 32
                                                   : kStreamBuffer);
    }
    return buffer.get();
  }

  void FlushBuffer() {
    if (staged != 0) TranslateStage();
    const std::size_t size = used;
    used = 0;
    WriteAll(fd, buffer.get(), size, path);
  }

  void Append(const char* data, std::size_t size) {
    if (size >= kStreamBuffer) {
      // A whole buffer's worth goes to the file from where it stands.
      if (used != 0) FlushBuffer();
      WriteAll(fd, data, size, path);
      return;
    }
    while (size != 0) {
      if (used == kStreamBuffer) FlushBuffer();
      const std::size_t n = std::min(size, kStreamBuffer - used);
      std::memcpy(Buffer() + used, data, n);
      used += n;
      data += n;
      size -= n;
    }
  }

  // Moves the staged text into the buffer with every newline as CR LF, writing the buffer out
  // first when a whole batch might not fit.
  void TranslateStage() {
    if (used + 2 * staged > kStreamBuffer + 2 * kTextStage) {
      const std::size_t size = used;
      used = 0;
      WriteAll(fd, buffer.get(), size, path);
    }
    used += scan::CopyWithCrLf(Buffer() + used, stage.get(), staged);
    staged = 0;
  }

  void Stage(const char* data, std::size_t size) {
    while (size != 0) {
      if (staged == kTextStage) {
        TranslateStage();
        if (used >= kStreamBuffer) FlushBuffer();
      }
      const std::size_t n = std::min(size, kTextStage - staged);
      std::memcpy(stage.get() + staged, data, n);
      staged += n;
      data += n;
      size -= n;
    }
  }
};

namespace {

// Newlines kept as line feeds need no translation: the text is written as it stands.
Mode WriterMode(Mode mode, LineEndStyle line_ends) {
  return line_ends == LineEndStyle::Lf ? Mode::Binary : mode;
}

}  // namespace

FileWriter::FileWriter(const std::string& path, Mode mode, Create create, LineEndStyle line_ends)
    : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->mode = WriterMode(mode, line_ends);
  mode = impl_->mode;
  if (mode == Mode::Text) impl_->stage.reset(new char[kTextStage]);
  if (create == Create::TruncateNoFollow) {
    impl_->file = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, "create");
    impl_->fd = impl_->file.get();
  } else {
    impl_->fd = impl_->replace.emplace(path).fd();
  }
}

FileWriter::FileWriter(int fd, const std::string& name, Mode mode, LineEndStyle line_ends)
    : impl_(std::make_unique<Impl>()) {
  impl_->path = name;
  impl_->mode = WriterMode(mode, line_ends);
  mode = impl_->mode;
  if (mode == Mode::Text) impl_->stage.reset(new char[kTextStage]);
  impl_->file = DuplicateDescriptor(fd, name);
  impl_->fd = impl_->file.get();
}

// Bytes still buffered are dropped, and an atomic replacement's temporary file with them: an
// uncommitted file is a failed one.
FileWriter::~FileWriter() = default;

void FileWriter::Write(const char* data, std::size_t size) {
  Impl& s = *impl_;
  if (s.mode == Mode::Binary) {
    s.Append(data, size);
  } else if (s.staged + size <= kTextStage) {
    std::memcpy(s.stage.get() + s.staged, data, size);  // the common case: a chunk
    s.staged += size;
  } else {
    s.Stage(data, size);
  }
}

void FileWriter::WriteChunk(const char* data, std::size_t size) {
  Impl& s = *impl_;
  if (s.mode == Mode::Binary || size > kChunkBytes) {
    Write(data, size);
    return;
  }
  if (s.staged != 0) s.TranslateStage();  // what came before goes first
  if (s.used + size + 1 > kStreamBuffer) s.FlushBuffer();
  char* const dst = s.Buffer() + s.used;
  std::memcpy(dst, data, size);
  s.used += size;
  if (size != 0 && data[size - 1] == '\n') {
    dst[size - 1] = '\r';
    dst[size] = '\n';
    ++s.used;
  }
}

void FileWriter::Flush() { impl_->FlushBuffer(); }

void FileWriter::WriteRaw(const char* data, std::size_t size) {
  Impl& s = *impl_;
  if (s.staged != 0) s.TranslateStage();
  if (s.used == 0) {
    // Raw bytes come in large runs: they go to the file from where they stand.
    WriteAll(s.fd, data, size, s.path);
    return;
  }
  s.Append(data, size);
}

void FileWriter::WriteRawRuns(std::span<iovec> runs) {
  Impl& s = *impl_;
  if (s.staged != 0) s.TranslateStage();
  if (s.used == 0) {
    WriteAllRuns(s.fd, runs, s.path);
    return;
  }
  for (const iovec& run : runs) s.Append(static_cast<const char*>(run.iov_base), run.iov_len);
}

Mode FileWriter::mode() const { return impl_->mode; }

void FileWriter::Commit() {
  Impl& s = *impl_;
  s.FlushBuffer();
  s.fd = -1;
  if (s.replace) {
    s.replace->Commit();
  } else if (const int error = s.file.Close(); error != 0) {
    ThrowFileError(s.path, "close", error);
  }
}

void Pump(ByteSource& source, ByteSink& sink) {
  const AlignedBuffer buffer = NewAlignedBuffer(kStreamBuffer);
  while (const std::size_t n = source.Read(buffer.get(), kStreamBuffer))
    sink.Write(buffer.get(), n);
}

}  // namespace kuvane
