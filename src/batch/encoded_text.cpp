#include "batch/encoded_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "encoding/detect_encoding.h"
#include "platform/failure.h"

namespace kuvane::batch {

using encoding::Encoding;
using encoding::LineEndStyle;
using encoding::TextEncoding;

namespace {

constexpr char kStdinName[] = "standard input";
constexpr char kStdoutName[] = "standard output";

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.starts_with(mark); }

// The encoding the options name, with its mark when the input starts with one.
TextEncoding Named(FromEncoding from, std::string_view prefix) {
  switch (from) {
    case FromEncoding::Utf8:
      return {Encoding::Utf8, StartsWith(prefix, "\xEF\xBB\xBF")};
    case FromEncoding::Utf16:
      if (StartsWith(prefix, "\xFE\xFF")) return {Encoding::Utf16Be, true};
      return {Encoding::Utf16Le, StartsWith(prefix, "\xFF\xFE")};
    case FromEncoding::EucJp:
      return {Encoding::EucJp, false};
    case FromEncoding::Iso2022Jp:
      return {Encoding::Iso2022Jp, false};
    default:
      return encoding::kShiftJis;
  }
}

// Reads up to kDetectPrefix bytes from a descriptor that cannot be read at a position.
std::string ReadPrefix(int fd, const std::string& name) {
  std::string prefix(encoding::kDetectPrefix, '\0');
  std::size_t have = 0;
  while (have < prefix.size()) {
    const std::size_t n = ReadSome(fd, prefix.data() + have, prefix.size() - have, name);
    if (n == 0) break;
    have += n;
  }
  prefix.resize(have);
  return prefix;
}

// Whether the rest of the file from `at` on, up to a Ctrl-Z, holds a CR LF pair or a LF; read
// where it lies, so the file's position stays. `cr` says the byte before `at` was a CR.
struct LineEndsFound {
  bool crlf = false;
  bool lf = false;
};
LineEndsFound ScanRest(int fd, off_t at, bool cr, const std::string& name) {
  LineEndsFound found;
  const AlignedBuffer buffer = NewAlignedBuffer(kStreamBuffer);
  for (;;) {
    const ssize_t got = ::pread(fd, buffer.get(), kStreamBuffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError(name, "read");
    if (got == 0) return found;
    at += got;
    std::size_t size = static_cast<std::size_t>(got);
    const char* p = buffer.get();
    const void* z = std::memchr(p, 0x1A, size);
    if (z != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(z) - p);
    if (cr && size != 0 && p[0] == '\n') found.crlf = true;
    // A CR LF pair needs a CR; a file with line feeds alone has none, so this is quick.
    for (const char* q = p;
         !found.crlf &&
         (q = static_cast<const char*>(std::memchr(q, '\r', size - (q - p)))) != nullptr;
         ++q)
      if (q + 1 < p + size && q[1] == '\n') found.crlf = true;
    if (!found.lf) found.lf = std::memchr(p, '\n', size) != nullptr;
    cr = size != 0 && p[size - 1] == '\r';
    if (z != nullptr || found.crlf) return found;
  }
}

}  // namespace

RefusedEncoding::RefusedEncoding(TextEncoding found)
    : std::runtime_error("the input is " + std::string(encoding::EncodingName(found)) +
                         ", not Shift-JIS; give --from=auto to convert it, or --from=shift-jis "
                         "to read it as it is"),
      found_(found) {}

ConversionInput::ConversionInput(const Options& options, int stdin_fd) {
  const bool from_stdin = options.input.empty();
  const std::string name = from_stdin ? kStdinName : options.input;
  file_ =
      from_stdin ? DuplicateDescriptor(stdin_fd, name) : OpenFile(options.input, O_RDONLY, "open");
  if (!from_stdin) ::posix_fadvise(file_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  std::optional<std::string> peeked = PeekPrefix(file_.get(), name);
  const bool seekable = peeked.has_value();
  std::string before;  // bytes taken from a pipe, to be read again
  if (!seekable) before = ReadPrefix(file_.get(), name);
  const std::string_view prefix = seekable ? std::string_view(*peeked) : before;

  switch (options.from) {
    case FromEncoding::Refuse:
      encoding_ = encoding::DetectEncoding(prefix);
      if (encoding_ != encoding::kShiftJis) throw RefusedEncoding(encoding_);
      break;
    case FromEncoding::Auto:
      encoding_ = encoding::DetectEncoding(prefix);
      break;
    default:
      encoding_ = Named(options.from, prefix);
  }
  text_ = std::make_unique<ShiftJisText>(file_.get(), name, encoding_, options.transcode, before);
  if (const std::optional<LineEndStyle> style = text_->line_ends()) {
    line_ends_ = *style;
    return;
  }
  // Shift-JIS: judged on the first bytes, and where they do not settle it, on the rest of a
  // file that can be read again.
  encoding::LineEndCounter counter(true);
  counter.Feed(prefix);
  const encoding::LineEndCounts counts = counter.counts();
  line_ends_ = counts.style();
  const bool whole =
      prefix.size() < encoding::kDetectPrefix || prefix.find('\x1A') != std::string_view::npos;
  if (counts.crlf != 0 || whole) return;
  if (!seekable) {
    judged_on_prefix_ = true;
    return;
  }
  const off_t at = ::lseek(file_.get(), 0, SEEK_CUR);
  const LineEndsFound rest =
      ScanRest(file_.get(), at + static_cast<off_t>(prefix.size()), prefix.ends_with('\r'), name);
  line_ends_ = !rest.crlf && (counts.lf != 0 || rest.lf) ? LineEndStyle::Lf : LineEndStyle::CrLf;
}

ConversionInput::~ConversionInput() = default;

bool ConversionInput::LineEndsMisjudged() const {
  return judged_on_prefix_ && text_->reader().line_ends() != line_ends_;
}

TextEncoding OutputEncoding(ToEncoding to, TextEncoding input) {
  switch (to) {
    case ToEncoding::Same:
      return input;
    case ToEncoding::ShiftJis:
      return encoding::kShiftJis;
    case ToEncoding::Utf8:
      return {Encoding::Utf8, false};
    case ToEncoding::Utf8Bom:
      return {Encoding::Utf8, true};
    case ToEncoding::Utf16:
      return {Encoding::Utf16Le, true};
  }
  return input;
}

ConversionOutput::ConversionOutput(const std::string* target, int stdout_fd, TextEncoding encoding,
                                   LineEndStyle line_ends, encoding::TranscodeOptions options)
    : name_(target != nullptr ? *target : kStdoutName), encoding_(encoding), options_(options) {
  // A file target is written beside itself and renamed into place only when the whole result
  // is there, so a failure leaves it, and the input, as they were.
  const Mode mode = encoding == encoding::kShiftJis ? Mode::Text : Mode::Binary;
  target_ = target != nullptr
                ? std::make_unique<FileWriter>(*target, mode, Create::ReplaceAtomically, line_ends)
                : std::make_unique<FileWriter>(stdout_fd, kStdoutName, mode, line_ends);
  if (encoding == encoding::kShiftJis) {
    text_ = std::move(target_);
    return;
  }
  scratch_ = std::make_unique<ScratchFile>();
  text_ = std::make_unique<FileWriter>(scratch_->descriptor(), name_, Mode::Text, line_ends);
}

ConversionOutput::~ConversionOutput() = default;

void ConversionOutput::Commit() {
  text_->Commit();
  if (!scratch_) return;
  scratch_->Rewind();
  FileReader staged(scratch_->descriptor(), name_, Mode::Binary);
  report_ = WriteInEncoding(staged, encoding_, options_, *target_, name_);
  target_->Commit();
}

}  // namespace kuvane::batch
