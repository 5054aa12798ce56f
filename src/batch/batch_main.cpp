#include "batch/batch_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "batch/pass_chain.h"
#include "batch/pin_input.h"
#include "batch/progress_line.h"
#include "cipher/cipher.h"
#include "cipher/pin_validation.h"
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

// The size of the input file; 0 for standard input that is no file, whose size is not known.
std::uint64_t InputSize(const Options& options, const StandardStreams& streams) {
  struct stat info {};
  const bool known = options.input.empty() ? ::fstat(streams.in, &info) == 0
                                           : ::stat(options.input.c_str(), &info) == 0;
  return known && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
}

int Convert(const Options& options, const PrivateProfile& profile, const StandardStreams& streams) {
  std::unique_ptr<FileReader> input =
      options.input.empty() ? std::make_unique<FileReader>(streams.in, kStdinName, Mode::Text)
                            : std::make_unique<FileReader>(options.input, Mode::Text);
  const std::string* target = options.output     ? &*options.output
                              : options.in_place ? &options.input
                                                 : nullptr;
  // A file target is written beside itself and renamed into place only when the whole result
  // is there, so a failure leaves it, and the input, as they were.
  FileWriter output = target != nullptr ? FileWriter(*target, Mode::Text, Create::ReplaceAtomically)
                                        : FileWriter(streams.out, kStdoutName, Mode::Text);
  bool reported = false;
  std::optional<ProgressLine> progress;
  if (ProgressLine::Wanted(streams.err)) progress.emplace(streams.err, InputSize(options, streams));
  try {
    // Stopping the workers waits for the one that may sit in a read of a standard input that is
    // open and idle: the failure is reported first, not when input next comes.
    RunPassesInPieces(
        *input, output, options.passes, profile, DefaultPieceSettings(),
        [&](std::exception_ptr failure) {
          if (progress) progress->Finish();
          try {
            std::rethrow_exception(failure);
          } catch (...) {
            ReportCurrentFailure(streams, options);
          }
          reported = true;
        },
        [&](std::uint64_t done) {
          if (progress) progress->Update(done);
          return true;
        });
  } catch (...) {
    if (progress) progress->Finish();
    if (!reported) ReportCurrentFailure(streams, options);
    return kExitFileFailed;
  }
  if (progress) progress->Finish();
  output.Commit();
  return kExitSuccess;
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
    }
  } catch (...) {
    ReportCurrentFailure(streams, options);
  }
  return kExitFileFailed;
}

}  // namespace kuvane::batch
