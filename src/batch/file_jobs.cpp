#include "batch/file_jobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "batch/batch_main.h"
#include "batch/locale_text.h"
#include "batch/pass_chain.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "workfiles/byte_stream.h"
#include "workfiles/scan.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;

// A result kept in memory, with every newline as CR LF, as a text-mode file gets it.
class TextModeString final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    const std::size_t used = text_.size();
    text_.resize(used + 2 * size + 32);
    text_.resize(used + scan::CopyWithCrLf(text_.data() + used, data, size));
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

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
  if (s.in_place) return job.path;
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
  auto fail = [&](std::string line) {
    outcome.failed = true;
    if (s.err_fd >= 0) {
      (void)TryWriteAll(s.err_fd, line.data(), line.size());
    } else {
      outcome.err = std::move(line);
    }
    return outcome;
  };
  if (!job.failure.empty()) return fail(ErrorLine(job.path, job.failure));
  try {
    ConversionInput input = OpenInput(job.path, s.in_place, s.stdin_fd);
    // A result compared or counted is gathered in memory, beside the file's own bytes.
    const bool in_memory = s.compare != Compare::None || s.stats;
    std::string original;
    if (in_memory) {
      if (const int error = TryReadWholeFile(job.path, original); error != 0)
        ThrowFileError(job.path, "read", error);
    }
    const bool writes = s.compare == Compare::None;
    const std::string target = writes ? TargetOf(job, s) : std::string();
    if (writes) MakeParents(target, s);
    std::optional<OutputTarget> output;
    if (writes && !in_memory) output.emplace(target, s.in_place, input, s.stdout_fd, Mode::Text);
    TextModeString result;
    {
      PassChain chain(*input.reader, *s.passes, *s.profile);
      try {
        Pump(chain.output(), output ? output->sink() : result);
      } catch (...) {
        // Stopping the chain waits for its reading thread, which may sit in a read of a
        // standard input that is open and idle: the failure is reported first, and a process
        // that may end here ends at once.
        fail(CurrentFailure(subject));
        if (s.end_at_failure) {
          if (output) output->Abandon();
          std::_Exit(kExitFileFailed);
        }
        return outcome;
      }
    }
    if (in_memory) {
      outcome.changed = result.text() != original;
      if (s.stats) outcome.figures = CountChanges(original, result.text());
      if (s.compare == Compare::Check && outcome.changed) outcome.out = job.path + "\n";
      if (s.compare == Compare::Diff && outcome.changed) {
        std::string_view name = job.path;
        while (name.starts_with('/')) name.remove_prefix(1);
        outcome.out = UnifiedDiff(name, original, result.text(), s.decode);
      }
      if (writes) {
        output.emplace(target, s.in_place, input, s.stdout_fd, Mode::Binary);
        output->sink().Write(result.text().data(), result.text().size());
      }
    }
    if (output) {
      if (s.in_place && s.backup_suffix) KeepBackup(job.path, job.path + *s.backup_suffix);
      output->Commit();
    }
  } catch (...) {
    return fail(CurrentFailure(subject));
  }
  return outcome;
}

}  // namespace kuvane::batch
