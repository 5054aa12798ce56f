#pragma once

// The input and the output of a conversion in the encodings and line ends that the options
// ask for. The passes always read and write Shift-JIS text with newlines; the input is turned
// into that, and the result back into the input's form or the one asked for.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "batch/options.h"
#include "encoding/text_encoding.h"
#include "platform/file_io.h"
#include "workfiles/byte_stream.h"
#include "workfiles/source_encoding.h"

namespace kuvane::batch {

// The input was recognised as an encoding the options do not let it be read as.
class RefusedEncoding : public std::runtime_error {
 public:
  explicit RefusedEncoding(encoding::TextEncoding found);
  encoding::TextEncoding found() const { return found_; }

 private:
  encoding::TextEncoding found_;
};

class ConversionInput {
 public:
  // Opens `options.input` (standard input, `stdin_fd`, when it is empty). Throws FileError,
  // RefusedEncoding, and TranscodeFailure when a converted input holds what Shift-JIS cannot.
  ConversionInput(const Options& options, int stdin_fd);
  ~ConversionInput();

  FileReader& text() { return text_->reader(); }
  encoding::TextEncoding encoding() const { return encoding_; }
  // The line ends of the input, known before a byte of output. For an input that cannot be
  // read twice (a pipe) it rests on the first bytes: true when that judgement turned out wrong
  // once the input has been read.
  encoding::LineEndStyle line_ends() const { return line_ends_; }
  bool LineEndsMisjudged() const;
  const encoding::TranscodeReport& report() const { return text_->report(); }

 private:
  FileDescriptor file_;
  std::unique_ptr<ShiftJisText> text_;
  encoding::TextEncoding encoding_ = encoding::kShiftJis;
  encoding::LineEndStyle line_ends_ = encoding::LineEndStyle::CrLf;
  bool judged_on_prefix_ = false;
};

// The encoding the result is written in, for an input in `input`.
encoding::TextEncoding OutputEncoding(ToEncoding to, encoding::TextEncoding input);

// Where the passes' result goes: straight to the target in Shift-JIS, or through a scratch file
// and a conversion into another encoding.
class ConversionOutput final : public ByteSink {
 public:
  // `target` null: standard output, `stdout_fd`.
  ConversionOutput(const std::string* target, int stdout_fd, encoding::TextEncoding encoding,
                   encoding::LineEndStyle line_ends, encoding::TranscodeOptions options);
  ~ConversionOutput() override;
  void Write(const char* data, std::size_t size) override { text_->Write(data, size); }
  void WriteChunk(const char* data, std::size_t size) override { text_->WriteChunk(data, size); }
  void Flush() override { text_->Flush(); }
  // Converts what was written, when it must be, and commits the target. Throws FileError, and
  // TranscodeFailure when a character has no form in the target encoding.
  void Commit();
  // What the conversion replaced with the geta mark, after Commit.
  const encoding::TranscodeReport& report() const { return report_; }

 private:
  std::unique_ptr<FileWriter> target_;
  std::unique_ptr<ScratchFile> scratch_;
  std::unique_ptr<FileWriter> text_;  // the target itself, or the scratch file
  std::string name_;
  encoding::TextEncoding encoding_;
  encoding::TranscodeOptions options_;
  encoding::TranscodeReport report_;
};

}  // namespace kuvane::batch
