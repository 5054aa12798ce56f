#include "batch/file_jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>

#include "batch/exit_status.h"
#include "batch/locale_text.h"
#include "batch/passes_in_pieces.h"
#include "encoding/repertoire.h"
#include "encoding/transcoder.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "workfiles/byte_stream.h"
#include "workfiles/file_piece_io.h"
#include "workfiles/piece_pipeline.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;

// The passes' result kept in memory as they give it, Shift-JIS with newlines.
class TextString final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { text_.append(data, size); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The characters a conversion could not convert, each on a line of its own, and how many more.
std::string TranscodeFailureLines(const TranscodeFailure& failure) {
  const encoding::TranscodeReport& report = failure.report();
  const std::string to(encoding::EncodingName(failure.to()));
  std::string lines;
  for (const encoding::TranscodeProblem& p : report.problems)
    lines +=
        ErrorLine(failure.path() + ":" + DescribeProblem(p),
                  p.kind == encoding::TranscodeProblem::Kind::Unmappable
                      ? "no form in " + to + " (--unmappable=geta writes U+3013 for it)"
                      : "no character of " + std::string(encoding::EncodingName(failure.from())));
  const auto listed = static_cast<std::int64_t>(report.problems.size());
  if (report.problem_count > listed)
    lines += ErrorLine(failure.path(), std::to_string(report.problem_count - listed) +
                                           " more characters not converted");
  return lines;
}

// The note that characters were written as the geta mark; empty when none was.
std::string ReplacedLine(const std::string& name, const encoding::TranscodeReport& report,
                         std::string_view to) {
  if (report.replaced == 0) return {};
  return ErrorLine(name, std::to_string(report.replaced) + " characters without a form in " +
                             std::string(to) + " written as U+3013");
}

// A line for each two-way character that a Unicode input held in both forms, written back in
// the one form `forms` says.
std::string MixedFormsLines(const std::string& name, const encoding::TranscodeReport& read,
                            encoding::UnicodeForms forms) {
  std::string lines;
  const std::uint8_t mixed = encoding::MixedForms(read);
  for (std::size_t i = 0; i < std::size(encoding::kTwoWayPairs); ++i) {
    if ((mixed & (1u << i)) == 0) continue;
    const encoding::TwoWayPair& pair = encoding::kTwoWayPairs[i];
    const char32_t written = forms == encoding::UnicodeForms::Jis ? pair.jis : pair.cp932;
    lines += ErrorLine(name, CharacterText(pair.jis) + " and " + CharacterText(pair.cp932) +
                                 " both in the input: written as " + CharacterText(written) +
                                 " throughout");
  }
  return lines;
}

// The failure being handled, as its error line; `subject` names the file when the failure does
// not.
std::string CurrentFailure(const std::string& subject) {
  try {
    throw;
  } catch (const FileError& e) {
    return ErrorLine(e.path(), e.what());
  } catch (const MemoryError& e) {
    return ErrorLine({}, e.what());  // its text names the file already
  } catch (const std::system_error& e) {
    // Only a thread that cannot start throws it here; the input is not to blame.
    return ErrorLine({}, std::string("cannot start a thread: ") + e.code().message());
  } catch (const std::bad_alloc&) {
    return ErrorLine(subject, "out of memory");
  } catch (const std::exception& e) {
    // A thread that cannot be started, say: still one line, still a failure.
    return ErrorLine(subject, e.what());
  }
}

// Keeps the original of `path` as `backup` before the result replaces it: a second name for the
// same file where the file system allows, else a copy with the original's permission bits.
// An older backup of that name is replaced.
void KeepBackup(const std::string& path, const std::string& backup) {
  // The file a link names is what is replaced, so that is what is kept.
  if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  if (errno == EEXIST) {
    struct stat info {};
    if (::lstat(backup.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      errno = EISDIR;
      ThrowFileError(backup, "keep the original");
    }
    if (::unlink(backup.c_str()) != 0) ThrowFileError(backup, "replace the older backup");
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  }
  if (errno != EXDEV && errno != EPERM && errno != ENOTSUP && errno != EMLINK)
    ThrowFileError(backup, "keep the original");
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ThrowFileError(path, "open");
  FileReader original(path, Mode::Binary);
  AtomicReplace copy(backup, AtomicReplace::NewFile::kOwnerOnly);
  if (::fchmod(copy.fd(), info.st_mode & 07777) != 0) ThrowFileError(backup, "set permissions");
  const AlignedBuffer buffer = NewAlignedBuffer(kStreamBuffer);
  while (const std::size_t n = original.Read(buffer.get(), kStreamBuffer))
    copy.Write(buffer.get(), n);
  copy.Commit();
}

// The file a written result goes to; empty for standard output.
std::string TargetOf(const FileJob& job, const JobSettings& s) {
  if (s.output) return *s.output;
  if (s.in_place) return job.OpenPath();
  if (s.output_dir) return (fs::path(*s.output_dir) / job.relative).string();
  return {};
}

void MakeParents(const std::string& target, const JobSettings& s) {
  if (!s.output_dir) return;
  const fs::path parent = fs::path(target).parent_path();
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) throw FileError(parent.string(), "create: " + error.message(), error.value());
}

}  // namespace

std::string ErrorLine(std::string_view subject, std::string_view reason) {
  std::string line = std::string(kProgram) + ": ";
  if (!subject.empty()) line.append(subject).append(": ");
  line += reason;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return EscapeForLocale(line) + "\n";
}

FileOutcome ConvertOneFile(const FileJob& job, const JobSettings& s) {
  FileOutcome outcome;
  const std::string subject = job.path.empty() ? std::string(kStdinName) : job.path;
  // A line for standard error that is no failure.
  auto note = [&](std::string line) {
    if (line.empty()) return;
    // A file opened through its directory's descriptor is named by its path all the same.
    if (!job.open_path.empty()) {
      for (std::size_t at = 0; (at = line.find(job.open_path, at)) != std::string::npos;
           at += job.path.size())
        line.replace(at, job.open_path.size(), job.path);
    }
    if (s.progress != nullptr) s.progress->Clear();
    if (s.err_fd >= 0) {
      (void)TryWriteAll(s.err_fd, line.data(), line.size());
    } else {
      outcome.err += line;
    }
  };
  auto fail = [&](const std::string& lines) {
    outcome.failed = true;
    note(lines);
    return outcome;
  };
  if (!job.failure.empty()) return fail(ErrorLine(job.path, job.failure));
  try {
    ConversionInput input(job.OpenPath(), s.in_place, s.stdin_fd, s.from, s.transcode);
    // Text mode would end it at its first Ctrl-Z: nothing of it is converted or replaced.
    if (!s.text && input.LooksBinary()) {
      const std::string line =
          ErrorLine(subject, "looks binary, not converted (--text converts it)");
      if (job.named) return fail(line);
      outcome.skipped = true;
      note(line);
      return outcome;
    }
    note(ReplacedLine(subject, input.report(), "Shift-JIS"));
    TextForm form{OutputEncoding(s.to, input.encoding()), s.line_ends.value_or(input.line_ends()),
                  s.transcode};
    // Unicode in and out: each two-way character goes back in the form the input used.
    if (encoding::IsUnicode(input.encoding().encoding) &&
        encoding::IsUnicode(form.encoding.encoding)) {
      form.transcode = encoding::KeepSourceForms(input.report(), s.transcode);
      note(MixedFormsLines(subject, input.report(), s.transcode.forms));
    }
    // A result compared or counted is gathered in memory, beside the file's own bytes.
    const bool in_memory = s.compare != Compare::None || s.stats;
    std::string original;
    if (in_memory) {
      if (const int error = TryReadWholeFile(job.OpenPath(), original); error != 0)
        ThrowFileError(job.path, "read", error);
    }
    const bool writes = s.compare == Compare::None;
    const std::string target = writes ? TargetOf(job, s) : std::string();
    const std::string target_name = target.empty() ? std::string(kStdoutName) : target;
    if (writes) MakeParents(target, s);
    std::optional<OutputTarget> output;
    if (writes && !in_memory) output.emplace(target, s.in_place, input, s.stdout_fd, form);
    TextString result;
    PieceIo io;
    io.mode = Mode::Text;
    if (output) {
      io = FilePieceIo(input.text(), output->writer());
      io.read = [&input](char* dst, std::size_t max) { return input.ReadRaw(dst, max); };
    } else {
      // Newlines kept as they are: the result is formed at once below.
      io.output_mode = Mode::Binary;
      io.read = [&input](char* dst, std::size_t max) { return input.ReadRaw(dst, max); };
      io.write = [&result](const char* data, std::size_t size) { result.Write(data, size); };
    }
    // The report counts no lines.
    io.count_chunks_read = false;
    if (input.regular() && input.encoding() == encoding::kShiftJis)
      io.size_hint = static_cast<std::uint64_t>(input.identity().size);
    if (s.progress != nullptr) {
      io.progress = [&s](std::uint64_t done) {
        s.progress->Update(0, done);
        return true;
      };
    }
    // A failure is reported as it happens, before the workers are waited for, one of which may
    // sit in a read of a standard input that is open and idle; a process that may end here ends
    // at once.
    bool reported = false;
    const auto report = [&] {
      if (reported) return;
      reported = true;
      fail(CurrentFailure(subject));
      if (s.end_at_failure) {
        if (output) output->Abandon();
        std::_Exit(kExitFileFailed);
      }
    };
    io.failing = [&](std::exception_ptr failure) {
      try {
        std::rethrow_exception(failure);
      } catch (...) {
        report();
      }
    };
    PieceSettings pieces = DefaultPieceSettings(UsefulWorkers(*s.passes));
    if (s.piece_workers != 0) pieces.workers = s.piece_workers;
    PieceCounts counts;
    try {
      counts = RunPassesInPieces(io, *s.passes, *s.profile, pieces);
    } catch (...) {
      report();
      return outcome;
    }
    if (!s.line_ends && input.LineEndsMisjudged(counts.line_ends())) {
      // Nothing is committed: a file target keeps what it held.
      return fail(ErrorLine(subject,
                            "line ends of more than one kind beyond the first 64 KiB of the "
                            "input; give --line-ends=crlf or --line-ends=lf"));
    }
    if (in_memory) {
      // Compared as it would be written: in its encoding, with its line ends.
      encoding::TranscodeReport replaced;
      const std::string formed = FormText(result.text(), form, target_name, replaced);
      outcome.changed = formed != original;
      if (s.stats) outcome.figures = CountChanges(original, formed);
      if (s.compare == Compare::Check && outcome.changed) outcome.out = job.path + "\n";
      if (s.compare == Compare::Diff && outcome.changed) {
        std::string_view name = job.path;
        while (name.starts_with('/')) name.remove_prefix(1);
        outcome.out = UnifiedDiff(name, original, formed, s.decode);
      }
      if (writes) {
        output.emplace(target, s.in_place, input, s.stdout_fd, std::nullopt);
        output->sink().Write(formed.data(), formed.size());
        note(ReplacedLine(target_name, replaced, encoding::EncodingName(form.encoding)));
      }
    }
    if (output) {
      if (s.in_place && s.backup_suffix)
        KeepBackup(job.OpenPath(), job.OpenPath() + *s.backup_suffix);
      output->Commit();
      if (!in_memory)
        note(ReplacedLine(target_name, output->report(), encoding::EncodingName(form.encoding)));
    }
  } catch (const RefusedEncoding& e) {
    return fail(ErrorLine(subject, e.what()));
  } catch (const TranscodeFailure& failure) {
    return fail(TranscodeFailureLines(failure));
  } catch (...) {
    return fail(CurrentFailure(subject));
  }
  return outcome;
}

}  // namespace kuvane::batch
