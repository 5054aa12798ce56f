#include "batch/batch_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "batch/file_jobs.h"
#include "batch/job_runner.h"
#include "batch/locale_text.h"
#include "batch/pin_input.h"
#include "batch/progress_line.h"
#include "batch/tree_walk.h"
#include "cipher/cipher.h"
#include "cipher/pin_validation.h"
#include "commands/recipe.h"
#include "encoding/inspection.h"
#include "kuvane_version.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "simd/kernels.h"
#include "workfiles/byte_stream.h"

namespace kuvane::batch {
namespace {

// An error line or the help text that cannot be written has nowhere else to go: the exit
// status still tells.
void WriteText(int fd, std::string_view text) { (void)TryWriteAll(fd, text.data(), text.size()); }

void ReportError(const StandardStreams& streams, std::string_view subject,
                 std::string_view reason) {
  WriteText(streams.err, ErrorLine(subject, reason));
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

// Only directories walked with -r can come to no file at all: a run that checks nothing must not
// pass for one that found everything clean.
void ReportNoFile(const StandardStreams& streams) {
  ReportError(streams, {},
              "no file found: the directories given hold none that --include, --exclude, "
              "--exclude-dir and the rules for hidden and ignored files choose");
}

std::string StatsLine(std::string_view name, const LineFigures& f) {
  return std::string(name) + ": " + std::to_string(f.lines_read) + " lines read, " +
         std::to_string(f.lines_written) + " written, " + std::to_string(f.lines_deleted) +
         " deleted, " + std::to_string(f.bytes_changed) + " bytes changed\n";
}

#ifdef KUVANE_TEST_HOOKS
// Built for the tests alone: lets a test change the tree between the walk and the conversions,
// at a known point. The run waits until the FIFO KUVANE_TEST_AFTER_WALK names has been opened
// for writing and closed again.
void WaitAfterWalk() {
  const char* fifo = std::getenv("KUVANE_TEST_AFTER_WALK");
  if (fifo == nullptr) return;
  const FileDescriptor file(::open(fifo, O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) return;
  char byte;
  for (;;) {
    const ssize_t n = ::read(file.get(), &byte, 1);
    if (n <= 0 && !(n < 0 && errno == EINTR)) break;
  }
}
#else
void WaitAfterWalk() {}
#endif

int Convert(const Options& options, const PrivateProfile& profile, const StandardStreams& streams,
            TextConverter from_sjis) {
  std::vector<FileJob> jobs;
  if (options.inputs.empty()) {
    jobs.push_back({});  // standard input
  } else {
    try {
      jobs = CollectJobs(options);
    } catch (const UsageError& e) {
      ReportError(streams, {}, e.what());
      return kExitUsage;
    }
    if (jobs.empty()) {
      ReportNoFile(streams);
      return options.compare != Compare::None ? kExitCompareFailed : kExitFileFailed;
    }
    WaitAfterWalk();
  }
  JobSettings settings;
  settings.passes = &options.passes;
  settings.profile = &profile;
  settings.compare = options.compare;
  settings.output = options.output;
  settings.output_dir = options.output_dir;
  settings.in_place = options.in_place;
  settings.backup_suffix = options.backup_suffix;
  settings.stats = options.stats;
  settings.null_ended = options.null_ended;
  settings.stdin_fd = streams.in;
  settings.stdout_fd = streams.out;
  settings.decode = from_sjis;
  settings.from = options.from;
  settings.to = options.to;
  settings.transcode = options.transcode;
  settings.line_ends = options.line_ends;
  settings.text = options.text;
  // One file reports its failure as it happens; many report theirs in order.
  if (jobs.size() == 1) {
    settings.err_fd = streams.err;
    settings.out_fd = streams.out;
    settings.end_at_failure = streams.end_at_failure;
  }

  std::uint64_t total_bytes = 0;
  for (const FileJob& job : jobs) total_bytes += job.size;
  std::optional<ProgressLine> progress;
  if (options.progress.value_or(ProgressLine::Wanted(streams.err)) && !jobs.empty())
    progress.emplace(streams.err, jobs.size(), total_bytes);
  // One file alone shows its bytes as the passes read them.
  if (jobs.size() == 1 && progress) settings.progress = &*progress;

  bool failed = false;
  bool changed = false;
  std::string stats;
  LineFigures total;
  std::size_t counted = 0;
  const unsigned workers =
      options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  // Files converted at the same time are each one worker's, on their job's thread: threads
  // started for every file would cost more than they bring.
  if (std::min<std::size_t>(workers, jobs.size()) > 1) settings.piece_workers = 1;
  RunJobs(
      jobs, settings, workers,
      [&](std::size_t index, FileOutcome& outcome) {
        failed |= outcome.failed;
        changed |= outcome.changed;
        if (!outcome.err.empty()) {
          if (progress) progress->Clear();
          WriteText(streams.err, outcome.err);
        }
        if (!outcome.out.empty()) WriteText(streams.out, outcome.out);
        if (options.stats && !outcome.failed && !outcome.skipped) {
          stats += outcome.unchanged ? jobs[index].path + ": unchanged\n"
                                     : StatsLine(jobs[index].path, outcome.figures);
          total.lines_read += outcome.figures.lines_read;
          total.lines_written += outcome.figures.lines_written;
          total.lines_deleted += outcome.figures.lines_deleted;
          total.bytes_changed += outcome.figures.bytes_changed;
          ++counted;
        }
      },
      [&](std::size_t files_done, std::uint64_t bytes_done) {
        if (progress) progress->Update(files_done, bytes_done);
      });
  if (progress) {
    // All done, however soon: the runner may not have waited once.
    progress->Update(jobs.size(), total_bytes);
    progress->Clear();
  }
  if (options.stats) {
    stats += StatsLine("total (" + std::to_string(counted) + " files)", total);
    WriteText(streams.err, stats);
  }
  if (options.compare != Compare::None)
    return failed ? kExitCompareFailed : changed ? kExitWouldChange : kExitSuccess;
  return failed ? kExitFileFailed : kExitSuccess;
}

// Reports on every file, and every file below a directory with -r, going on after one that
// cannot be read.
int Inspect(const Options& options, const StandardStreams& streams) {
  std::vector<FileJob> jobs;
  try {
    jobs = CollectJobs(options);
  } catch (const UsageError& e) {
    ReportError(streams, {}, e.what());
    return kExitUsage;
  }
  if (jobs.empty()) {
    ReportNoFile(streams);
    return kExitFileFailed;
  }
  int status = kExitSuccess;
  for (const FileJob& job : jobs) {
    if (!job.failure.empty()) {
      ReportError(streams, job.path, job.failure);
      status = kExitFileFailed;
      continue;
    }
    try {
      encoding::InspectionReport report = encoding::InspectFile(OpenJobFile(job, false), job.path);
      // Named by its path, however it was opened; on a line of text, quoted where it needs it.
      report.file = options.json ? job.path : QuoteNameForLocale(job.path);
      WriteText(streams.out, options.json ? encoding::FormatInspectionJson(report) + "\n"
                                          : encoding::FormatInspectionText(report));
    } catch (...) {
      Options one = options;
      one.input = job.path;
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
                                                   ? CipherRefusal{CipherField::Pin, {}, false}
                                                   : CheckPinText(line.view(), pin);
  if (refusal) {
    // The reason, never the text that was typed.
    ReportError(streams, options.input,
                refusal->warning ? "the PIN must be between 0 and 9999"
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
              const PrivateProfile& profile, const StandardStreams& streams,
              TextConverter from_sjis) {
  Options options;
  try {
    options = ParseOptions(args, to_sjis);
  } catch (const UsageError& e) {
    ReportError(streams, {}, std::string(e.what()) + " (see --help)");
    return kExitUsage;
  }
  try {
    LoadRecipes(options, streams.in);
    if (options.action == Action::SaveRecipe && options.passes.empty())
      throw UsageError("--save-recipe: no conversion to save");
  } catch (const UsageError& e) {
    ReportError(streams, {}, e.what());
    return kExitUsage;
  } catch (const FileError& e) {
    ReportError(streams, e.path(), e.what());
    return kExitUsage;
  }
  try {
    switch (options.action) {
      case Action::Help:
        WriteText(streams.out, UsageText());
        return kExitSuccess;
      case Action::Version:
        WriteText(streams.out, std::string(kProgram) + " " + KUVANE_VERSION + "\nkernel: " +
                                   std::string(InstructionSetName(ChosenInstructionSet())) + "\n");
        return kExitSuccess;
      case Action::Encrypt:
      case Action::Restore:
        return Cipher(options, profile, streams);
      case Action::SaveRecipe:
        WriteRecipe(*options.recipe_out, options.passes);
        return kExitSuccess;
      case Action::Convert:
        return Convert(options, profile, streams, from_sjis);
      case Action::Inspect:
        return Inspect(options, streams);
    }
  } catch (...) {
    ReportCurrentFailure(streams, options);
  }
  return kExitFileFailed;
}

}  // namespace kuvane::batch
