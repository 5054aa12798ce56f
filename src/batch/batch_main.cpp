#include "batch/batch_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "batch/encoded_text.h"
#include "batch/pass_chain.h"
#include "batch/pin_input.h"
#include "cipher/cipher.h"
#include "cipher/pin_validation.h"
#include "encoding/inspection.h"
#include "kuvane_version.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "workfiles/byte_stream.h"

namespace kuvane::batch {
namespace {

constexpr char kProgram[] = "kuvane-batch";
constexpr char kStdinName[] = "standard input";
constexpr char kStdoutName[] = "standard output";

// An error line or the help text that cannot be written has nowhere else to go: the exit
// status still tells.
void WriteText(int fd, std::string_view text) { (void)TryWriteAll(fd, text.data(), text.size()); }

void ReportError(const StandardStreams& streams, std::string_view subject,
                 std::string_view reason) {
  std::string line = std::string(kProgram) + ": ";
  if (!subject.empty()) line += std::string(subject) + ": ";
  line += reason;
  // One line, whatever a reason from the system holds.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  WriteText(streams.err, line + "\n");
}

// Reports the exception being handled as one error line.
void ReportCurrentFailure(const StandardStreams& streams, const Options& options) {
  try {
    throw;
  } catch (const FileError& e) {
    ReportError(streams, e.path(), e.what());
  } catch (const MemoryError& e) {
    // Its text names the file already.
    ReportError(streams, {}, e.what());
  } catch (const std::bad_alloc&) {
    ReportError(streams, options.input.empty() ? kStdinName : options.input, "out of memory");
  } catch (const std::exception& e) {
    // A thread that cannot be started, say: still one line, still a failure.
    ReportError(streams, options.input.empty() ? kStdinName : options.input, e.what());
  }
}

std::string InputName(const Options& options) {
  return options.input.empty() ? kStdinName : options.input;
}

// The characters a conversion could not convert, each on a line of its own, and how many more.
void ReportTranscodeFailure(const StandardStreams& streams, const TranscodeFailure& failure) {
  const encoding::TranscodeReport& report = failure.report();
  const std::string to(encoding::EncodingName(failure.to()));
  for (const encoding::TranscodeProblem& p : report.problems)
    ReportError(streams, failure.path() + ":" + DescribeProblem(p),
                p.kind == encoding::TranscodeProblem::Kind::Unmappable
                    ? "no form in " + to + " (--unmappable=geta writes U+3013 for it)"
                    : "no character of " + std::string(encoding::EncodingName(failure.from())));
  const auto listed = static_cast<std::int64_t>(report.problems.size());
  if (report.problem_count > listed)
    ReportError(streams, failure.path(),
                std::to_string(report.problem_count - listed) + " more characters not converted");
}

void ReportReplaced(const StandardStreams& streams, const std::string& name,
                    const encoding::TranscodeReport& report, std::string_view to) {
  if (report.replaced == 0) return;
  ReportError(streams, name,
              std::to_string(report.replaced) + " characters without a form in " + std::string(to) +
                  " written as U+3013");
}

int Convert(const Options& options, const PrivateProfile& profile, const StandardStreams& streams) {
  std::unique_ptr<ConversionInput> input;
  try {
    input = std::make_unique<ConversionInput>(options, streams.in);
  } catch (const RefusedEncoding& e) {
    ReportError(streams, InputName(options), e.what());
    return kExitFileFailed;
  } catch (const TranscodeFailure& failure) {
    ReportTranscodeFailure(streams, failure);
    return kExitFileFailed;
  }
  ReportReplaced(streams, InputName(options), input->report(), "Shift-JIS");
  const std::string* target = options.output     ? &*options.output
                              : options.in_place ? &options.input
                                                 : nullptr;
  const encoding::TextEncoding to = OutputEncoding(options.to, input->encoding());
  ConversionOutput output(target, streams.out, to, options.line_ends.value_or(input->line_ends()),
                          options.transcode);
  {
    PassChain chain(input->text(), options.passes, profile);
    try {
      Pump(chain.output(), output);
    } catch (...) {
      // Stopping the chain waits for its reading thread, which may sit in a read of a standard
      // input that is open and idle: the failure is reported first, not when input next comes.
      ReportCurrentFailure(streams, options);
      return kExitFileFailed;
    }
  }
  if (!options.line_ends && input->LineEndsMisjudged()) {
    // Nothing is committed: a file target keeps what it held.
    ReportError(streams, InputName(options),
                "line ends of more than one kind beyond the first 64 KiB of the input; give "
                "--line-ends=crlf or --line-ends=lf");
    return kExitFileFailed;
  }
  try {
    output.Commit();
  } catch (const TranscodeFailure& failure) {
    ReportTranscodeFailure(streams, failure);
    return kExitFileFailed;
  }
  ReportReplaced(streams, target != nullptr ? *target : kStdoutName, output.report(),
                 encoding::EncodingName(to));
  return kExitSuccess;
}

// Reports on every file, going on after one that cannot be read.
int Inspect(const Options& options, const StandardStreams& streams) {
  std::vector<std::string> files{options.input};
  files.insert(files.end(), options.more_inputs.begin(), options.more_inputs.end());
  int status = kExitSuccess;
  for (const std::string& file : files) {
    try {
      const encoding::InspectionReport report = encoding::InspectFile(file);
      WriteText(streams.out, options.json ? encoding::FormatInspectionJson(report) + "\n"
                                          : encoding::FormatInspectionText(report));
    } catch (...) {
      Options one = options;
      one.input = file;
      ReportCurrentFailure(streams, one);
      status = kExitFileFailed;
    }
  }
  return status;
}

int Cipher(const Options& options, const PrivateProfile& profile, const StandardStreams& streams) {
  // A missing file is reported before the PIN is asked for, not after.
  struct stat info {};
  if (::stat(options.input.c_str(), &info) != 0) ThrowFileError(options.input, "open");
  if (S_ISDIR(info.st_mode)) {
    ReportError(streams, options.input, "is a directory");
    return kExitFileFailed;
  }

  SecretLine line;
  if (!ReadPinLine(streams.in, streams.err, "PIN (0-9999): ", line)) {
    ReportError(streams, kStdinName, std::string("cannot read the PIN: ") + std::strerror(errno));
    return kExitFileFailed;
  }
  std::uint16_t pin = 0;
  const std::optional<CipherRefusal> refusal = line.truncated()
                                                   ? CipherRefusal{CipherField::Pin, {}, Icon::None}
                                                   : CheckPinText(line.view(), pin);
  if (refusal) {
    // The reason, never the text that was typed.
    ReportError(streams, options.input,
                refusal->icon == Icon::Exclamation ? "the PIN must be between 0 and 9999"
                                                   : "the PIN must be a whole number from 0 to "
                                                     "9999 (digits only)");
    return kExitUsage;
  }
  const std::uint8_t key = DeriveKeyByte(pin, LoadKeyAddend(profile));
  pin = 0;
  CipherFile(options.input, key,
             options.action == Action::Encrypt ? CipherMode::Encrypt : CipherMode::Restore);
  return kExitSuccess;
}

}  // namespace

int BatchMain(const std::vector<std::string_view>& args, TextConverter to_sjis,
              const PrivateProfile& profile, const StandardStreams& streams) {
  Options options;
  try {
    options = ParseOptions(args, to_sjis);
  } catch (const UsageError& e) {
    ReportError(streams, {}, std::string(e.what()) + " (see --help)");
    return kExitUsage;
  }
  try {
    switch (options.action) {
      case Action::Help:
        WriteText(streams.out, UsageText());
        return kExitSuccess;
      case Action::Version:
        WriteText(streams.out, std::string(kProgram) + " " + KUVANE_VERSION + "\n");
        return kExitSuccess;
      case Action::Encrypt:
      case Action::Restore:
        return Cipher(options, profile, streams);
      case Action::Convert:
        return Convert(options, profile, streams);
      case Action::Inspect:
        return Inspect(options, streams);
    }
  } catch (...) {
    ReportCurrentFailure(streams, options);
  }
  return kExitFileFailed;
}

}  // namespace kuvane::batch
