#pragma once

// Source files in another encoding than Shift-JIS: recognising one, reading it as Shift-JIS
// text, and writing Shift-JIS text back in another encoding. The work files and the passes only
// ever see Shift-JIS; a file in another encoding is converted on its way in through a scratch
// file, so a file of any length takes the memory of one buffer, and a Shift-JIS file is read
// as it stands at no cost beyond the look at its first bytes.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "encoding/transcoder.h"
#include "platform/scratch_file.h"
#include "workfiles/byte_stream.h"

namespace kuvane {

// A conversion met characters the target cannot hold, or bytes that are no character of the
// source; nothing it wrote is used.
class TranscodeFailure : public std::runtime_error {
 public:
  TranscodeFailure(std::string path, encoding::TextEncoding from, encoding::TextEncoding to,
                   encoding::TranscodeReport report);
  const std::string& path() const { return path_; }
  encoding::TextEncoding from() const { return from_; }
  encoding::TextEncoding to() const { return to_; }
  const encoding::TranscodeReport& report() const { return report_; }
  // The line-end style of the whole text, known at once for a converted file; a Shift-JIS file
  // tells it through reader() once it has been read.
  std::optional<LineEndStyle> line_ends() const { return line_ends_; }

 private:
  std::optional<LineEndStyle> line_ends_;
  std::string path_;
  encoding::TextEncoding from_;
  encoding::TextEncoding to_;
  encoding::TranscodeReport report_;
};

// The first bytes of the file open at `fd` from where it stands (at most kDetectPrefix), read
// without moving its position. Nullopt for a file that cannot be read at a position (a pipe).
// Throws FileError.
std::optional<std::string> PeekPrefix(int fd, const std::string& name);

// The encoding of the regular file open at `fd` whose first bytes, at `at`, were `prefix`: when
// they tell nothing (TellsNothing), the bytes after them are read, where they lie, up to the first
// non-ASCII byte and the recognition's prefix from there. Throws FileError.
encoding::TextEncoding DetectAtPosition(int fd, off_t at, std::string_view prefix,
                                        const std::string& name);

// The Shift-JIS text of a source, for reading in text mode.
class ShiftJisText {
 public:
  // Reads the file open at `fd` from where it stands, as `from`; `before` are bytes of it
  // already read from there. A Shift-JIS file is read directly; any other is converted into a
  // scratch file first. Throws FileError, and TranscodeFailure when the conversion fails.
  ShiftJisText(int fd, const std::string& name, encoding::TextEncoding from,
               encoding::TranscodeOptions options = {}, std::string_view before = {});
  ~ShiftJisText();
  ShiftJisText(const ShiftJisText&) = delete;
  ShiftJisText& operator=(const ShiftJisText&) = delete;

  FileReader& reader() { return *reader_; }
  // What the conversion met (characters replaced by 〓); empty for a Shift-JIS source.
  const encoding::TranscodeReport& report() const { return report_; }
  // The line-end style of the whole text, known at once for a converted file; a Shift-JIS file
  // tells it through reader() once it has been read.
  std::optional<LineEndStyle> line_ends() const { return line_ends_; }

 private:
  std::optional<LineEndStyle> line_ends_;
  std::unique_ptr<ScratchFile> scratch_;
  std::unique_ptr<FileReader> reader_;
  encoding::TranscodeReport report_;
};

// Writes everything `source` gives, Shift-JIS bytes, to `sink` in `to` (with its byte-order
// mark when `to.bom`). `name` is the target, for the failure. Throws TranscodeFailure when a
// character has no form in `to` (Unmappable::Error), else returns what was replaced.
encoding::TranscodeReport WriteInEncoding(ByteSource& source, encoding::TextEncoding to,
                                          encoding::TranscodeOptions options, ByteSink& sink,
                                          const std::string& name);

// The encoding the first bytes of the source at `path` are recognised as. A file that cannot
// be read at a position (a pipe) or at all counts as Shift-JIS: the copy that follows reports
// what is wrong with it.
encoding::TextEncoding DetectSourceEncoding(const std::string& path);

// "U+2603 ☃": a character by its code and itself; a control character by its code alone.
std::string CharacterText(char32_t c);
// " 80 A0": each byte in hexadecimal after a space.
std::string BytesText(std::string_view bytes);

// "N:M: U+2603 ☃" / "N:M: bytes 80 A0": one problem as kuvane-batch reports it.
std::string DescribeProblem(const encoding::TranscodeProblem& problem);

}  // namespace kuvane
