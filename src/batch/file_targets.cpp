#include "batch/file_targets.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/failure.h"

namespace kuvane::batch {

ConversionInput OpenInput(const std::string& path, bool regular_only, int stdin_fd) {
  ConversionInput input;
  if (path.empty()) {
    input.name = kStdinName;
    input.reader = std::make_unique<FileReader>(stdin_fd, kStdinName, Mode::Text);
    struct stat info {};
    if (::fstat(stdin_fd, &info) == 0) {
      input.identity = IdentityOf(info);
      input.regular = S_ISREG(info.st_mode);
    }
    return input;
  }
  input.name = path;
  const FileDescriptor file =
      regular_only ? OpenRegularFile(path, "open") : OpenFile(path, O_RDONLY, "open");
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) ThrowFileError(path, "stat");
  input.identity = IdentityOf(info);
  input.regular = S_ISREG(info.st_mode);
  input.reader = std::make_unique<FileReader>(file.get(), path, Mode::Text);
  return input;
}

OutputTarget::OutputTarget(const std::string& target, bool in_place, const ConversionInput& input,
                           int stdout_fd, Mode mode) {
  if (target.empty()) {
    struct stat out {};
    if (input.regular && ::fstat(stdout_fd, &out) == 0 && S_ISREG(out.st_mode) &&
        out.st_dev == input.identity.device && out.st_ino == input.identity.inode) {
      throw FileError(input.name, "is standard output too: the result would be written into it",
                      EINVAL);
    }
    writer_.emplace(stdout_fd, kStdoutName, mode);
    return;
  }
  // Written beside itself and renamed into place only when the whole result is there, so a
  // failure leaves it, and the input, as they were.
  replace_.emplace(target);
  const std::optional<FileIdentity> existing = IdentityAt(target);
  const bool is_input =
      in_place || (input.regular && existing && existing->device == input.identity.device &&
                   existing->inode == input.identity.inode);
  if (is_input) replace_->ExpectUnchanged(input.identity);
  writer_.emplace(replace_->fd(), target, mode);
}

void OutputTarget::Commit() {
  writer_->Commit();
  if (replace_) replace_->Commit();
}

void OutputTarget::Abandon() {
  writer_.reset();
  replace_.reset();
}

}  // namespace kuvane::batch
