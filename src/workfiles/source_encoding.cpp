#include "workfiles/source_encoding.h"

#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "encoding/detect_encoding.h"
#include "platform/failure.h"
#include "platform/file_io.h"

namespace kuvane {

using encoding::Encoding;
using encoding::TextEncoding;
using encoding::TranscodeOptions;
using encoding::Transcoder;
using encoding::TranscodeReport;

// The message is built in the base class, which is initialised before the members, so `report` is
// still whole there and is moved from only afterwards.
TranscodeFailure::TranscodeFailure(std::string path, TextEncoding from, TextEncoding to,
                                   TranscodeReport report)
    : std::runtime_error(std::string(encoding::EncodingName(from)) + " to " +
                         std::string(encoding::EncodingName(to)) + ": " +
                         std::to_string(report.problem_count) + " characters cannot be converted"),
      path_(std::move(path)),
      from_(from),
      to_(to),
      report_(std::move(report)) {}

std::optional<std::string> PeekPrefix(int fd, const std::string& name) {
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0 && errno == ESPIPE) return std::nullopt;
  if (at < 0) ThrowFileError(name, "seek");
  std::string prefix(encoding::kDetectPrefix, '\0');
  std::size_t have = 0;
  while (have < prefix.size()) {
    const ssize_t n = TryReadSomeAt(fd, prefix.data() + have, prefix.size() - have,
                                    at + static_cast<off_t>(have));
    if (n < 0 && errno == ESPIPE) return std::nullopt;
    if (n < 0) ThrowFileError(name, "read");
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  prefix.resize(have);
  return prefix;
}

TextEncoding DetectAtPosition(int fd, off_t at, std::string_view prefix, const std::string& name) {
  if (!encoding::TellsNothing(prefix)) return encoding::DetectEncoding(prefix);
  encoding::LaterEncoding later;
  const AlignedBuffer buffer = NewAlignedBuffer(kStreamBuffer);
  off_t next = at + static_cast<off_t>(prefix.size());
  for (;;) {
    const ssize_t got = TryReadSomeAt(fd, buffer.get(), kStreamBuffer, next);
    if (got < 0) ThrowFileError(name, "read");
    if (got == 0 || later.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(got))))
      return later.Found();
    next += got;
  }
}

namespace {

// Feeds `transcoder` from `source` into `sink` a buffer at a time, then ends it.
void Convert(Transcoder& transcoder, std::string_view before, ByteSource* source,
             const std::function<void(std::string_view)>& sink) {
  std::string out;
  const auto feed = [&](std::string_view piece) {
    // One buffer serves every piece, so the view a sink gets holds only until the sink returns.
    out.clear();
    transcoder.Feed(piece, out);
    if (!out.empty()) sink(out);
  };
  if (!before.empty()) feed(before);
  if (source != nullptr) {
    const AlignedBuffer buffer = NewAlignedBuffer(kStreamBuffer);
    while (const std::size_t n = source->Read(buffer.get(), kStreamBuffer))
      feed(std::string_view(buffer.get(), n));
  }
  // `out` still holds the last piece, which the sink has had; without clearing, it would be
  // written twice.
  out.clear();
  transcoder.Finish(out);
  if (!out.empty()) sink(out);
}

}  // namespace

// Shift-JIS is read straight from `fd`. Anything else is converted to its end before the
// constructor returns, so a character that cannot be converted shows up here and not halfway
// through a pass.
ShiftJisText::ShiftJisText(int fd, const std::string& name, TextEncoding from,
                           TranscodeOptions options, std::string_view before) {
  if (from == encoding::kShiftJis) {
    reader_ = std::make_unique<FileReader>(fd, name, Mode::Text, std::string(before));
    return;
  }
  scratch_ = std::make_unique<ScratchFile>();
  ScratchFile& scratch = *scratch_;
  // Binary, since text mode would change bytes before they are decoded: in UTF-16LE the pair 0D 0A
  // can be the single character U+0A0D, and losing its 0D would shift everything after it.
  FileReader raw(fd, name, Mode::Binary);
  Transcoder transcoder(from, encoding::kShiftJis, options);
  encoding::LineEndCounter line_ends(true);
  Convert(transcoder, before, &raw, [&](std::string_view piece) {
    scratch.Write(piece.data(), piece.size());
    line_ends.Feed(piece);
  });
  if (!transcoder.ok())
    throw TranscodeFailure(name, from, encoding::kShiftJis, transcoder.report());
  report_ = transcoder.report();
  line_ends_ = line_ends.counts().style();
  // The writes left the scratch file at its end; the reader has to start from its first byte.
  scratch.Rewind();
  reader_ = std::make_unique<FileReader>(scratch.descriptor(), name, Mode::Text);
}

ShiftJisText::~ShiftJisText() = default;

// The sink is written while the conversion runs and problems are thrown only at the end, so after
// a TranscodeFailure the caller must not take what the sink holds for a finished result.
TranscodeReport WriteInEncoding(ByteSource& source, TextEncoding to, TranscodeOptions options,
                                ByteSink& sink, const std::string& name) {
  Transcoder transcoder(encoding::kShiftJis, to, options);
  Convert(transcoder, {}, &source,
          [&](std::string_view piece) { sink.Write(piece.data(), piece.size()); });
  if (!transcoder.ok()) throw TranscodeFailure(name, encoding::kShiftJis, to, transcoder.report());
  return transcoder.report();
}

TextEncoding DetectSourceEncoding(const std::string& path) {
  // O_NONBLOCK: opening a pipe that no one writes must not wait. A file that cannot be opened
  // is reported by the copy that follows, as any other failure of Open.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) return encoding::kShiftJis;
  std::optional<std::string> prefix;
  try {
    prefix = PeekPrefix(file.get(), path);
  } catch (const FileError&) {
    return encoding::kShiftJis;  // a directory, say
  }
  if (!prefix) return encoding::kShiftJis;
  // Only a regular file ends: a device such as /dev/zero would be looked at for ever.
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return encoding::DetectEncoding(*prefix);
  try {
    return DetectAtPosition(file.get(), ::lseek(file.get(), 0, SEEK_CUR), *prefix, path);
  } catch (const FileError&) {
    return encoding::kShiftJis;
  }
}

namespace {

// U+2603 takes the three-byte branch: 0x2603 >> 12 is 2, giving E2, then the next two groups of
// six bits, 0x18 and 0x03, give 98 and 83.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// "U+2603 ☃"; a control character is named by its code alone.
std::string CharacterText(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string text = code;
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    text += ' ';
    AppendUtf8(text, c);
  }
  return text;
}

// Each byte brings its own leading space, so the result follows a word directly: 82 A0 becomes "
// 82 A0".
std::string BytesText(std::string_view bytes) {
  std::string text;
  for (const char b : bytes) {
    char hex[4];
    // Without the cast a negative char would widen to FFFFFF82, and the buffer would keep only "
    // FF".
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(b));
    text += hex;
  }
  return text;
}

// Gives "3:14: U+2603 ☃" for a character the target lacks, "3:14: bytes 82" for bytes that could
// not be decoded.
std::string DescribeProblem(const encoding::TranscodeProblem& problem) {
  std::string text = std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": ";
  if (problem.kind == encoding::TranscodeProblem::Kind::Unmappable)
    return text + CharacterText(problem.character);
  return text + "bytes" + BytesText(problem.bytes);
}

}  // namespace kuvane
