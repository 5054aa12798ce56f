#pragma once

// Where one file's conversion reads and writes: the input file or standard input, and the
// output, which is standard output, a file replaced atomically (-o, -O), or the input itself
// (--in-place). Rewriting the input is only done to a regular file, and only when no other
// program changed it while it was read.
//
// The passes always read and write Shift-JIS text with newlines: an input in another encoding
// is turned into that on its way in, and the result back into the input's encoding and line
// ends, or those the options ask for, on its way out.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "batch/options.h"
#include "encoding/detect_encoding.h"
#include "encoding/line_ends.h"
#include "encoding/text_encoding.h"
#include "encoding/transcoder.h"
#include "platform/file_io.h"
#include "platform/scratch_file.h"
#include "workfiles/byte_stream.h"
#include "workfiles/source_encoding.h"

namespace kuvane::batch {

inline constexpr char kStdinName[] = "standard input";
inline constexpr char kStdoutName[] = "standard output";

// The input was recognised as an encoding the options do not let it be read as.
class RefusedEncoding : public std::runtime_error {
 public:
  explicit RefusedEncoding(encoding::TextEncoding found);
  encoding::TextEncoding found() const { return found_; }

 private:
  encoding::TextEncoding found_;
};

// An input read as a stream, whose first bytes told nothing of its encoding, turned out to be in
// another encoding than Shift-JIS after them.
class LateEncoding : public std::runtime_error {
 public:
  explicit LateEncoding(encoding::TextEncoding found);
  encoding::TextEncoding found() const { return found_; }

 private:
  encoding::TextEncoding found_;
};

class ConversionInput {
 public:
  // Opens `path` (standard input `stdin_fd` when empty) and reads it as `from` says. With
  // `regular_only` only a regular file is accepted. Throws FileError, RefusedEncoding, and
  // TranscodeFailure when a converted input holds what Shift-JIS cannot.
  ConversionInput(const std::string& path, bool regular_only, int stdin_fd, FromEncoding from,
                  encoding::TranscodeOptions options);
  // Reads `file`, open for reading, named `name`, as `from` says.
  ConversionInput(FileDescriptor file, const std::string& name, FromEncoding from,
                  encoding::TranscodeOptions options);
  ~ConversionInput();
  ConversionInput(const ConversionInput&) = delete;
  ConversionInput& operator=(const ConversionInput&) = delete;

  const std::string& name() const { return name_; }    // the file as given, or kStdinName
  FileIdentity identity() const { return identity_; }  // of the open file, when reading began
  bool regular() const { return regular_; }
  // A regular file that holds what is no text (LooksBinary); an input read as UTF-16, or
  // marked as UTF-16, never does. A stream is not judged: reading it ahead would
  // take it.
  bool LooksBinary() const;

  // The input as Shift-JIS text, in text mode.
  FileReader& text() { return text_->reader(); }
  // text().ReadRaw, watching a stream whose first bytes told nothing of its encoding: throws
  // LateEncoding as soon as the bytes after them show another encoding than Shift-JIS.
  std::size_t ReadRaw(char* dst, std::size_t max);
  encoding::TextEncoding encoding() const { return encoding_; }
  // The line ends of the input, known before a byte of output. For an input that cannot be
  // read twice (a pipe) it rests on the first bytes: true when that judgement turned out wrong
  // once the input has been read, and `read` is the style of all its line ends.
  encoding::LineEndStyle line_ends() const { return line_ends_; }
  bool LineEndsMisjudged(encoding::LineEndStyle read) const;
  // The open input, for reading its bytes again where they lie (a regular file).
  int descriptor() const { return file_.get(); }
  // What the conversion to Shift-JIS replaced with the geta mark.
  const encoding::TranscodeReport& report() const { return text_->report(); }

 private:
  void Begin(bool from_stdin, FromEncoding from, encoding::TranscodeOptions options);

  std::string name_;
  FileIdentity identity_;
  bool regular_ = false;
  FileDescriptor file_;
  std::unique_ptr<ShiftJisText> text_;
  encoding::TextEncoding encoding_ = encoding::kShiftJis;
  encoding::LineEndStyle line_ends_ = encoding::LineEndStyle::CrLf;
  bool judged_on_prefix_ = false;
  std::optional<encoding::LaterEncoding> later_;  // a stream's watch, while it runs
};

// The encoding the result is written in, for an input in `input`.
encoding::TextEncoding OutputEncoding(ToEncoding to, encoding::TextEncoding input);

// How the passes' Shift-JIS text with newlines is written out.
struct TextForm {
  encoding::TextEncoding encoding = encoding::kShiftJis;
  encoding::LineEndStyle line_ends = encoding::LineEndStyle::CrLf;
  encoding::TranscodeOptions transcode;
};

// A file target reached through a directory the run holds open, by its name there: never
// through a symbolic link, and only a regular file there (or none) is replaced.
struct TargetIn {
  int directory = -1;
  std::string name;
};

class OutputTarget {
 public:
  // Writes to `target`, or to `stdout_fd` when it is empty. `in_place`: the target is the input
  // itself. Refuses (FileError) a standard output that is the input file: the result would be
  // written into the file being read. With `form`, the sink takes the passes' text and writes it
  // in that form; without, it takes bytes to be written as they are.
  // With `in`, `target` only names the file that `in` reaches.
  OutputTarget(const std::string& target, bool in_place, const ConversionInput& input,
               int stdout_fd, std::optional<TextForm> form,
               const std::optional<TargetIn>& in = std::nullopt);
  ~OutputTarget();

  ByteSink& sink() { return *text_; }
  // The writer behind sink(), for bytes as it is to hold them (FileWriter::WriteRaw).
  FileWriter& writer() { return *text_; }
  // Converts what was written, when it must be, and puts the whole result in place. Throws
  // FileError, and TranscodeFailure when a character has no form in the target encoding,
  // leaving a file target as it was, or as another program left it.
  void Commit();
  // The part of Commit before the result is put in place: what was written converted and
  // flushed to the temporary file. Commit does it when it was not done.
  void Finish();
  // Whether the finished result holds the bytes of the regular file open at `fd`: a file
  // target only.
  bool SameAs(int fd) const;
  // A file target: `step` runs in Commit right before the rename (AtomicReplace::BeforeRename).
  void BeforeRename(std::function<void()> step);
  // Drops the result now, its temporary file with it.
  void Abandon();
  // What the conversion replaced with the geta mark, after Commit.
  const encoding::TranscodeReport& report() const { return report_; }

 private:
  std::string name_;
  std::optional<TextForm> form_;
  std::optional<AtomicReplace> replace_;
  std::unique_ptr<FileWriter> writer_;    // the target
  std::unique_ptr<ScratchFile> scratch_;  // the text before its conversion, when it needs one
  std::unique_ptr<FileWriter> staged_;    // into the scratch file
  FileWriter* text_ = nullptr;            // where the sink's bytes go
  bool finished_ = false;
  encoding::TranscodeReport report_;
};

// `text`, Shift-JIS with newlines, in `form`, as an OutputTarget with that form would write it.
// `name` is the target, for the failure. Throws TranscodeFailure.
std::string FormText(std::string_view text, const TextForm& form, const std::string& name,
                     encoding::TranscodeReport& report);

}  // namespace kuvane::batch
