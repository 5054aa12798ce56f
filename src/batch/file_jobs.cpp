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

#include "batch/backup_names.h"
#include "batch/exit_status.h"
#include "batch/locale_text.h"
#include "batch/passes_in_pieces.h"
#include "batch/result_comparison.h"
#include "encoding/repertoire.h"
#include "encoding/transcoder.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "simd/scan.h"
#include "workfiles/byte_stream.h"
#include "workfiles/file_piece_io.h"
#include "workfiles/piece_pipeline.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;

// The most of a diff held before it is written as it is formed.
constexpr std::size_t kDiffHeld = 1 << 20;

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

// The file a written result goes to; empty for standard output.
std::string TargetOf(const FileJob& job, const JobSettings& s) {
  if (s.output) return *s.output;
  if (s.in_place) return job.path;
  if (s.output_dir) return (fs::path(*s.output_dir) / job.relative).string();
  return {};
}

// A name --check prints.
std::string CheckedName(const std::string& name, const JobSettings& s) {
  return s.null_ended ? name + '\0' : QuoteNameForLocale(name) + "\n";
}

// The directory a result of `job` is written in when it is reached without a path: `found_in`,
// the one the walk found the file in, for --in-place, or the one below the -O directory, made
// where missing, with no link followed on the way there from the -O directory. Not open for
// any other target.
FileDescriptor TargetDirectory(const FileJob& job, const JobSettings& s,
                               const FileDescriptor& found_in) {
  if (s.output) return {};
  if (s.in_place) {
    if (!found_in.is_open()) return {};
    return DuplicateDescriptor(found_in.get(), job.path);
  }
  if (!s.output_dir) return {};
  // The -O directory itself is where the user said, links and all.
  std::error_code error;
  fs::create_directories(*s.output_dir, error);
  if (error) throw FileError(*s.output_dir, "create: " + error.message(), error.value());
  const FileDescriptor top = OpenFile(*s.output_dir, O_RDONLY | O_DIRECTORY, "open");
  const std::string way = fs::path(job.relative).parent_path().string();
  return MakeDirectoriesAt(top.get(), way, *s.output_dir);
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
    // A file found below a directory is read and replaced through one open of that directory.
    const FileDescriptor found_in = job.directory ? job.directory->Open() : FileDescriptor();
    // A file rewritten in place waits for any other run rewriting it, and is held until its
    // result is in place.
    std::optional<RewriteTurn> turn;
    if (s.in_place && !job.path.empty()) {
      turn = found_in.is_open() ? RewriteTurn::TakeAt(found_in.get(), job.name, job.path)
                                : RewriteTurn::Take(job.path, job.path);
    }
    std::optional<ConversionInput> opened;
    if (job.path.empty())
      opened.emplace(job.path, s.in_place, s.stdin_fd, s.from, s.transcode);
    else if (found_in.is_open())
      opened.emplace(OpenRegularFileAt(found_in.get(), job.name, job.path, "open"), job.path,
                     s.from, s.transcode);
    else
      opened.emplace(OpenJobFile(job, s.in_place), job.path, s.from, s.transcode);
    ConversionInput& input = *opened;
    if (turn) turn->ExpectSameFile(input.identity());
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
    // A Shift-JIS result is compared with the file as the passes give it; one converted to
    // another encoding to be compared is gathered in memory, beside the file's own bytes.
    const bool shift_jis = form.encoding == encoding::kShiftJis;
    // The file is read again through an open of its own, where the walk found it.
    const auto reopened = [&] { return OpenJobFile(job, false); };
    std::optional<ResultComparison> comparison;
    if (s.compare == Compare::Check && !s.stats && shift_jis)
      comparison.emplace(reopened().get(), job.path, form.line_ends);
    // A Shift-JIS result diffed or counted is compared line by line as it comes.
    std::optional<FileReader> counted_original;
    std::optional<LineComparison> counter;
    if ((s.stats || s.compare == Compare::Diff) && shift_jis) {
      std::optional<LineComparison::Diff> diff;
      if (s.compare == Compare::Diff) {
        std::string_view name = job.path;
        while (name.starts_with('/')) name.remove_prefix(1);
        diff = LineComparison::Diff{std::string(name), s.decode};
      }
      counted_original.emplace(reopened().get(), job.path, Mode::Binary);
      counter.emplace([&counted_original](
                          char* dst, std::size_t max) { return counted_original->Read(dst, max); },
                      std::move(diff));
    }
    const bool in_memory = !comparison && !counter && (s.compare != Compare::None || s.stats);
    std::string original;
    if (in_memory) {
      // A file found below a directory is read where it was opened, never by its path again.
      const int error = job.directory ? TryReadWholeFileAt(input.descriptor(), original)
                                      : TryReadWholeFile(job.path, original);
      if (error != 0) ThrowFileError(job.path, "read", error);
    }
    const bool writes = s.compare == Compare::None;
    const std::string target = writes ? TargetOf(job, s) : std::string();
    const std::string target_name = target.empty() ? std::string(kStdoutName) : target;
    const FileDescriptor target_dir = writes ? TargetDirectory(job, s, found_in) : FileDescriptor();
    std::optional<TargetIn> in;
    if (target_dir.is_open())
      in = TargetIn{target_dir.get(),
                    s.in_place ? job.name : fs::path(job.relative).filename().string()};
    std::optional<OutputTarget> output;
    if (writes && !in_memory) output.emplace(target, s.in_place, input, s.stdout_fd, form, in);
    TextString result;
    PieceIo io;
    io.mode = Mode::Text;
    if (counter) {
      // The passes' text, to the target as it forms it, and formed here for the count.
      io.output_mode = Mode::Binary;
      io.read = [&input](char* dst, std::size_t max) { return input.ReadRaw(dst, max); };
      io.write = [&output, &counter, &form, &s](const char* data, std::size_t size) {
        if (output) output->sink().Write(data, size);
        if (form.line_ends == LineEndStyle::Lf) {
          counter->Add({data, size});
        } else {
          std::string formed(2 * size + 32, '\0');
          formed.resize(scan::CopyWithCrLf(formed.data(), data, size));
          counter->Add(formed);
        }
        // A short diff waits for the end, so that a failure leaves none of it printed.
        if (s.out_fd >= 0 && counter->diff_size() > kDiffHeld) {
          const std::string diff = counter->TakeDiff();
          (void)TryWriteAll(s.out_fd, diff.data(), diff.size());
        }
      };
    } else if (output) {
      io = FilePieceIo(input.text(), output->writer());
      io.read = [&input](char* dst, std::size_t max) { return input.ReadRaw(dst, max); };
    } else if (comparison) {
      io.output_mode = Mode::Binary;
      io.read = [&input](char* dst, std::size_t max) { return input.ReadRaw(dst, max); };
      io.write = [&comparison](const char* data, std::size_t size) {
        comparison->Write(data, size);
      };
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
    if (counter) {
      const LineFigures figures = counter->Finish();
      if (s.stats) outcome.figures = figures;
      outcome.changed = counter->changed();
      if (s.compare == Compare::Check && outcome.changed) outcome.out = CheckedName(job.path, s);
      if (s.compare == Compare::Diff) outcome.out = counter->TakeDiff();
    }
    if (comparison) {
      outcome.changed = comparison->Differs();
      if (outcome.changed) outcome.out = CheckedName(job.path, s);
    }
    if (in_memory) {
      // Compared as it would be written: in its encoding, with its line ends.
      encoding::TranscodeReport replaced;
      const std::string formed = FormText(result.text(), form, target_name, replaced);
      outcome.changed = formed != original;
      if (s.stats) outcome.figures = CountChanges(original, formed);
      if (s.compare == Compare::Check && outcome.changed) outcome.out = CheckedName(job.path, s);
      if (s.compare == Compare::Diff && outcome.changed) {
        std::string_view name = job.path;
        while (name.starts_with('/')) name.remove_prefix(1);
        outcome.out = UnifiedDiff(name, original, formed, s.decode);
      }
      if (s.in_place && !outcome.changed) {
        outcome.unchanged = true;
        return outcome;
      }
      if (writes) {
        output.emplace(target, s.in_place, input, s.stdout_fd, std::nullopt, in);
        output->sink().Write(formed.data(), formed.size());
        note(ReplacedLine(target_name, replaced, encoding::EncodingName(form.encoding)));
      }
    }
    if (output) {
      output->Finish();
      // A result that is the file itself leaves it as it is: no write, no backup.
      if (turn && output->SameAs(turn->fd())) {
        output->Abandon();
        outcome.unchanged = true;
        return outcome;
      }
      std::string kept;  // the backup made for this replace
      if (s.in_place) {
        output->BeforeRename([&] {
          if (turn) turn->CheckUnchanged();
          // Its second name changes the file's change time: only the lease is asked after it.
          if (s.backup_suffix) {
            kept = in ? KeepBackupAt(in->directory, in->name, job.path, *s.backup_suffix)
                      : KeepBackup(job.path, *s.backup_suffix);
          }
          if (turn) turn->CheckLeaseKept();
        });
      }
      try {
        output->Commit();
      } catch (...) {
        // The file stays as it is, so its backup goes: a second name left behind would have
        // the next run refuse the file for its hard links.
        if (!kept.empty()) ::unlinkat(in ? in->directory : AT_FDCWD, kept.c_str(), 0);
        throw;
      }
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
