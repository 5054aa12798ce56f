#include "batch/file_targets.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/failure.h"

namespace kuvane::batch {

ConversionInput OpenInput(const Options& options, const StandardStreams& streams) {
  ConversionInput input;
  if (options.input.empty()) {
    input.name = kStdinName;
    input.reader = std::make_unique<FileReader>(streams.in, kStdinName, Mode::Text);
    struct stat info {};
    if (::fstat(streams.in, &info) == 0) {
      input.identity = IdentityOf(info);
      input.regular = S_ISREG(info.st_mode);
    }
    return input;
  }
  input.name = options.input;
  const FileDescriptor file = options.in_place ? OpenRegularFile(options.input, "open")
                                               : OpenFile(options.input, O_RDONLY, "open");
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) ThrowFileError(options.input, "stat");
  input.identity = IdentityOf(info);
  input.regular = S_ISREG(info.st_mode);
  input.reader = std::make_unique<FileReader>(file.get(), options.input, Mode::Text);
  return input;
}

OutputTarget::OutputTarget(const Options& options, const ConversionInput& input,
                           const StandardStreams& streams) {
  const std::string* target = options.output     ? &*options.output
                              : options.in_place ? &options.input
                                                 : nullptr;
  if (target == nullptr) {
    struct stat out {};
    if (input.regular && ::fstat(streams.out, &out) == 0 && S_ISREG(out.st_mode) &&
        out.st_dev == input.identity.device && out.st_ino == input.identity.inode) {
      throw FileError(input.name, "is standard output too: the result would be written into it",
                      EINVAL);
    }
    writer_.emplace(streams.out, kStdoutName, Mode::Text);
    return;
  }
  // Written beside itself and renamed into place only when the whole result is there, so a
  // failure leaves it, and the input, as they were.
  replace_.emplace(*target);
  const std::optional<FileIdentity> existing = IdentityAt(*target);
  const bool is_input =
      options.in_place || (input.regular && existing && existing->device == input.identity.device &&
                           existing->inode == input.identity.inode);
  if (is_input) replace_->ExpectUnchanged(input.identity);
  writer_.emplace(replace_->fd(), *target, Mode::Text);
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
