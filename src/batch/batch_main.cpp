#include "batch/batch_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "batch/file_targets.h"
#include "batch/locale_text.h"
#include "batch/pass_chain.h"
#include "batch/pin_input.h"
#include "cipher/cipher.h"
#include "cipher/pin_validation.h"
#include "kuvane_version.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "workfiles/byte_stream.h"

namespace kuvane::batch {
namespace {

constexpr char kProgram[] = "kuvane-batch";

// An error line or the help text that cannot be written has nowhere else to go: the exit
// status still tells.
void WriteText(int fd, std::string_view text) { (void)TryWriteAll(fd, text.data(), text.size()); }

void ReportError(const StandardStreams& streams, std::string_view subject,
                 std::string_view reason) {
  std::string line = std::string(kProgram) + ": ";
  if (!subject.empty()) line += std::string(subject) + ": ";
  line += reason;
  // One line, whatever a reason from the system holds, and no byte the terminal cannot show.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  WriteText(streams.err, EscapeForLocale(line) + "\n");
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
  } catch (const std::system_error& e) {
    // Only a thread that cannot start throws it here; the input is not to blame.
    ReportError(streams, {}, std::string("cannot start a thread: ") + e.code().message());
  } catch (const std::bad_alloc&) {
    ReportError(streams, options.input.empty() ? kStdinName : options.input, "out of memory");
  } catch (const std::exception& e) {
    // Anything else: still one line, still a failure.
    ReportError(streams, options.input.empty() ? kStdinName : options.input, e.what());
  }
}

int Convert(const Options& options, const PrivateProfile& profile, const StandardStreams& streams) {
  ConversionInput input = OpenInput(options, streams);
  OutputTarget output(options, input, streams);
  {
    PassChain chain(*input.reader, options.passes, profile);
    try {
      Pump(chain.output(), output.sink());
    } catch (...) {
      // Stopping the chain waits for its reading thread, which may sit in a read of a standard
      // input that is open and idle: the failure is reported first, not when input next comes,
      // and a process that may end here ends at once.
      ReportCurrentFailure(streams, options);
      if (streams.end_at_failure) {
        output.Abandon();
        std::_Exit(kExitFileFailed);
      }
      return kExitFileFailed;
    }
  }
  output.Commit();
  return kExitSuccess;
}

int Cipher(const Options& options, const PrivateProfile& profile, const StandardStreams& streams) {
  // A missing file is reported before the PIN is asked for, not after.
  struct stat info {};
  if (::stat(options.input.c_str(), &info) != 0) ThrowFileError(options.input, "open");
  if (!S_ISREG(info.st_mode)) {
    // A pipe or a device would be read until it ends, and cannot be replaced.
    ReportError(streams, options.input,
                S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file");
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
