/*
 * Moves bytes through one 32 KiB buffer to a temporary file and back. The constructor opens the
 * file, Write fills the buffer and flushes it when full, Rewind flushes the rest and seeks to the
 * start, and Read then refills the same buffer as it drains. Both directions share the buffer and
 * its counters, so all writing must come before Rewind and all reading after it.
 */
#include "platform/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/failure.h"
#include "platform/file_io.h"

namespace kuvane {

namespace {

constexpr std::size_t kBuffer = 32 * 1024;

std::string ScratchDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') return tmpdir;
  return "/tmp";
}

// A file system without unnamed files: a private name, removed at once, so nothing stays
// behind even if the process is killed a moment later.
int CreateAndUnlink(const std::string& directory) {
  std::string name = directory + "/.kuvane-scratch-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace

ScratchFile::ScratchFile() : path_(ScratchDirectory()), buffer_(new char[kBuffer]) {
  fd_ = ::open(path_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These errors can mean that O_TMPFILE is not supported here, so a named file is tried; others,
  // such as a missing directory, go straight to the throw.
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd_ = CreateAndUnlink(path_);
  }
  if (fd_ < 0) ThrowFileError(path_, "create scratch file");
}

ScratchFile::~ScratchFile() { ::close(fd_); }

void ScratchFile::Write(const char* data, std::size_t size) {
  while (size != 0) {
    // Flushes only when more bytes arrive: 40,000 bytes into an empty buffer write out 32,768 and
    // leave 7,232 waiting.
    if (used_ == kBuffer) Flush();
    const std::size_t n = std::min(size, kBuffer - used_);
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void ScratchFile::Flush() {
  WriteAll(fd_, buffer_.get(), used_, path_);
  used_ = 0;
}

void ScratchFile::Rewind() {
  Flush();
  if (::lseek(fd_, 0, SEEK_SET) != 0) ThrowFileError(path_, "seek scratch file");
  used_ = 0;
  // With both counters at zero, the first Read finds nothing left and calls Fill.
  taken_ = 0;
}

void ScratchFile::Fill() {
  used_ = ReadSome(fd_, buffer_.get(), kBuffer, path_);
  taken_ = 0;
  if (used_ == 0) {
    errno = EIO;  // less came back than was written
    ThrowFileError(path_, "read scratch file");
  }
}

void ScratchFile::Read(char* dst, std::size_t size) {
  while (size != 0) {
    if (taken_ == used_) Fill();
    const std::size_t n = std::min(size, used_ - taken_);
    std::memcpy(dst, buffer_.get() + taken_, n);
    taken_ += n;
    dst += n;
    size -= n;
  }
}

}  // namespace kuvane
