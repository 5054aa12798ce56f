#include "batch/file_targets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "encoding/detect_encoding.h"
#include "pass/text_mode.h"
#include "platform/failure.h"
#include "simd/scan.h"
#include "workfiles/binary_input.h"

namespace kuvane::batch {

using encoding::Encoding;
using encoding::LineEndStyle;
using encoding::TextEncoding;

namespace {

// The encoding the options name, with its mark when the input starts with one.
TextEncoding Named(FromEncoding from, std::string_view prefix) {
  switch (from) {
    case FromEncoding::Utf8:
      return {Encoding::Utf8, prefix.starts_with("\xEF\xBB\xBF")};
    case FromEncoding::Utf16:
      if (prefix.starts_with("\xFE\xFF")) return {Encoding::Utf16Be, true};
      return {Encoding::Utf16Le, prefix.starts_with("\xFF\xFE")};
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
    const ssize_t got = TryReadSomeAt(fd, buffer.get(), kStreamBuffer, at);
    if (got < 0) ThrowFileError(name, "read");
    if (got == 0) return found;
    at += got;
    std::size_t size = static_cast<std::size_t>(got);
    const char* p = buffer.get();
    const char* const z = FindTextEnd(p, size);
    if (z != nullptr) size = static_cast<std::size_t>(z - p);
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

LateEncoding::LateEncoding(TextEncoding found)
    : std::runtime_error("the input is " + std::string(encoding::EncodingName(found)) +
                         " after 64 KiB of ASCII, not Shift-JIS: stopped there, and the output "
                         "written so far is not to be used; give --from=" +
                         std::string(encoding::EncodingName(found)) +
                         " to convert it, or --from=shift-jis to read it as it is"),
      found_(found) {}

ConversionInput::ConversionInput(const std::string& path, bool regular_only, int stdin_fd,
                                 FromEncoding from, encoding::TranscodeOptions options) {
  const bool from_stdin = path.empty();
  name_ = from_stdin ? std::string(kStdinName) : path;
  if (from_stdin)
    file_ = DuplicateDescriptor(stdin_fd, name_);
  else
    file_ = regular_only ? OpenRegularFile(path, "open") : OpenFile(path, O_RDONLY, "open");
  Begin(from_stdin, from, options);
}

ConversionInput::ConversionInput(FileDescriptor file, const std::string& name, FromEncoding from,
                                 encoding::TranscodeOptions options)
    : name_(name), file_(std::move(file)) {
  Begin(false, from, options);
}

void ConversionInput::Begin(bool from_stdin, FromEncoding from,
                            encoding::TranscodeOptions options) {
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0) {
    if (!from_stdin) ThrowFileError(name_, "stat");
  } else {
    identity_ = IdentityOf(info);
    regular_ = S_ISREG(info.st_mode);
  }
  if (!from_stdin) ::posix_fadvise(file_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  std::optional<std::string> peeked = PeekPrefix(file_.get(), name_);
  const bool seekable = peeked.has_value();
  std::string before;  // bytes taken from a pipe, to be read again
  if (!seekable) before = ReadPrefix(file_.get(), name_);
  const std::string_view prefix = seekable ? std::string_view(*peeked) : before;

  // A file's bytes after a lead of ASCII that tells nothing are looked at where they lie before
  // anything is converted; a stream's are watched as they are read.
  const auto detect = [&] {
    // Only a regular file ends: a device (/dev/zero) is watched as a stream is.
    if (!regular_) {
      if (encoding::TellsNothing(prefix)) later_.emplace();
      return encoding::DetectEncoding(prefix);
    }
    return DetectAtPosition(file_.get(), ::lseek(file_.get(), 0, SEEK_CUR), prefix, name_);
  };
  switch (from) {
    case FromEncoding::Refuse:
      encoding_ = detect();
      if (encoding_ != encoding::kShiftJis) throw RefusedEncoding(encoding_);
      break;
    case FromEncoding::Auto:
      encoding_ = detect();
      break;
    default:
      encoding_ = Named(from, prefix);
  }
  text_ = std::make_unique<ShiftJisText>(file_.get(), name_, encoding_, options, before);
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
      ScanRest(file_.get(), at + static_cast<off_t>(prefix.size()), prefix.ends_with('\r'), name_);
  line_ends_ = !rest.crlf && (counts.lf != 0 || rest.lf) ? LineEndStyle::Lf : LineEndStyle::CrLf;
}

ConversionInput::~ConversionInput() = default;

std::size_t ConversionInput::ReadRaw(char* dst, std::size_t max) {
  const std::size_t n = text().ReadRaw(dst, max);
  if (later_) {
    const bool known = n == 0 || later_->Feed(std::string_view(dst, n));
    if (known) {
      const TextEncoding found = later_->Found();
      later_.reset();
      if (found != encoding::kShiftJis) throw LateEncoding(found);
    }
  }
  return n;
}

bool ConversionInput::LooksBinary() const {
  if (!regular_ || encoding_.encoding == Encoding::Utf16Le ||
      encoding_.encoding == Encoding::Utf16Be)
    return false;
  return kuvane::LooksBinary(file_.get(), name_);
}

bool ConversionInput::LineEndsMisjudged(LineEndStyle read) const {
  return judged_on_prefix_ && read != line_ends_;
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

OutputTarget::OutputTarget(const std::string& target, bool in_place, const ConversionInput& input,
                           int stdout_fd, std::optional<TextForm> form,
                           const std::optional<TargetIn>& in)
    : name_(target.empty() ? std::string(kStdoutName) : target), form_(form) {
  // The target takes text straight from the passes only in Shift-JIS; another encoding goes
  // through a scratch file and a conversion at Commit.
  const bool direct = form && form->encoding == encoding::kShiftJis;
  const Mode mode = direct ? Mode::Text : Mode::Binary;
  const LineEndStyle line_ends = form ? form->line_ends : LineEndStyle::CrLf;
  if (target.empty()) {
    struct stat out {};
    if (input.regular() && ::fstat(stdout_fd, &out) == 0 && S_ISREG(out.st_mode) &&
        out.st_dev == input.identity().device && out.st_ino == input.identity().inode) {
      throw FileError(input.name(), "is standard output too: the result would be written into it",
                      EINVAL);
    }
    writer_ = std::make_unique<FileWriter>(stdout_fd, kStdoutName, mode, line_ends);
  } else {
    // Written beside itself and renamed into place only when the whole result is there, so a
    // failure leaves it, and the input, as they were.
    std::optional<FileIdentity> existing;
    if (in) {
      replace_.emplace(in->directory, in->name, target);
      struct stat info {};
      if (::fstatat(in->directory, in->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        existing = IdentityOf(info);
    } else {
      replace_.emplace(target);
      existing = IdentityAt(target);
    }
    const bool is_input =
        in_place || (input.regular() && existing && existing->device == input.identity().device &&
                     existing->inode == input.identity().inode);
    if (is_input) replace_->ExpectUnchanged(input.identity());
    writer_ = std::make_unique<FileWriter>(replace_->fd(), target, mode, line_ends);
  }
  text_ = writer_.get();
  if (form && !direct) {
    scratch_ = std::make_unique<ScratchFile>();
    staged_ = std::make_unique<FileWriter>(scratch_->descriptor(), name_, Mode::Text, line_ends);
    text_ = staged_.get();
  }
}

OutputTarget::~OutputTarget() = default;

void OutputTarget::Finish() {
  if (finished_) return;
  if (staged_) {
    staged_->Commit();
    scratch_->Rewind();
    FileReader staged(scratch_->descriptor(), name_, Mode::Binary);
    report_ = WriteInEncoding(staged, form_->encoding, form_->transcode, *writer_, name_);
  }
  writer_->Commit();
  finished_ = true;
}

bool OutputTarget::SameAs(int fd) const {
  return replace_ && SameContents(replace_->fd(), fd, name_);
}

void OutputTarget::BeforeRename(std::function<void()> step) {
  if (replace_) replace_->BeforeRename(std::move(step));
}

void OutputTarget::Commit() {
  Finish();
  if (replace_) replace_->Commit();
}

void OutputTarget::Abandon() {
  text_ = nullptr;
  staged_.reset();
  scratch_.reset();
  writer_.reset();
  replace_.reset();
}

std::string FormText(std::string_view text, const TextForm& form, const std::string& name,
                     encoding::TranscodeReport& report) {
  std::string lines;
  if (form.line_ends == LineEndStyle::Lf) {
    lines = text;
  } else {
    lines.resize(2 * text.size() + 32);
    lines.resize(scan::CopyWithCrLf(lines.data(), text.data(), text.size()));
  }
  if (form.encoding == encoding::kShiftJis) return lines;
  encoding::Transcoder transcoder(encoding::kShiftJis, form.encoding, form.transcode);
  std::string out;
  transcoder.Feed(lines, out);
  transcoder.Finish(out);
  if (!transcoder.ok())
    throw TranscodeFailure(name, encoding::kShiftJis, form.encoding, transcoder.report());
  report = transcoder.report();
  return out;
}

}  // namespace kuvane::batch
