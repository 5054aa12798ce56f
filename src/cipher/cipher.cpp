#include "cipher/cipher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/failure.h"

namespace kuvane {

namespace {

// The file descriptor of one CipherFile call, closed however the call ends.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : path_(path) {
    // Read and write, never create or truncate: the file must exist and keeps its length.
    do {
      fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) ThrowFileError(path_, "open for reading and writing");
  }
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Up to `size` bytes from the current position; 0 at the end of the file.
  std::size_t Read(std::uint8_t* buffer, std::size_t size) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) ThrowFileError(path_, "read");
    }
  }

  // Writes all of `size` bytes at `offset`, adding the bytes that reached the file to `written`.
  // Returns false with errno set when the file refused them.
  bool WriteAt(const std::uint8_t* bytes, std::size_t size, std::size_t offset,
               std::size_t& written) {
    while (size > 0) {
      const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) {
        errno = EIO;
        return false;
      }
      bytes += n;
      size -= static_cast<std::size_t>(n);
      offset += static_cast<std::size_t>(n);
      written += static_cast<std::size_t>(n);
    }
    return true;
  }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowFileError(path_, "close");
  }

 private:
  std::string path_;
  int fd_ = -1;
};

void Transform(std::uint8_t* bytes, std::size_t size, std::uint8_t key, bool encrypt) {
  if (encrypt) {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = EncryptByte(bytes[i], key);
  } else {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = RestoreByte(bytes[i], key);
  }
}

// Puts the file's first `count` bytes back as they were before the write-back: they are the
// memory copy transformed the other way. Returns false when the file refused them too.
bool PutBack(OpenFile& file, const std::vector<std::uint8_t>& copy, std::size_t count,
             std::uint8_t key, bool encrypted) {
  std::uint8_t block[kCipherBlockSize];
  for (std::size_t offset = 0; offset < count; offset += kCipherBlockSize) {
    const std::size_t n = std::min(kCipherBlockSize, count - offset);
    std::memcpy(block, copy.data() + offset, n);
    Transform(block, n, key, !encrypted);
    std::size_t ignored = 0;
    if (!file.WriteAt(block, n, offset, ignored)) return false;
  }
  return true;
}

}  // namespace

void CipherFile(const std::string& path, std::uint8_t key, CipherMode mode) {
  const bool encrypt = mode == CipherMode::Encrypt;
  OpenFile file(path);

  // One read pass into the memory copy. Nothing is written until the whole file is in memory,
  // so a file too large for it is refused unchanged.
  std::vector<std::uint8_t> copy;
  copy.reserve(kCipherMaxFileSize);
  std::uint8_t block[kCipherBlockSize];
  for (;;) {
    const std::size_t n = file.Read(block, sizeof block);
    if (n == 0) break;
    if (copy.size() + n > kCipherMaxFileSize)
      throw MemoryError(path + ": the file is longer than " + std::to_string(kCipherMaxFileSize) +
                        " bytes");
    Transform(block, n, key, encrypt);
    copy.insert(copy.end(), block, block + n);
  }

  // One write pass from the start, in blocks.
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < copy.size(); offset += kCipherBlockSize) {
    const std::size_t n = std::min(kCipherBlockSize, copy.size() - offset);
    if (!file.WriteAt(copy.data() + offset, n, offset, written)) {
      const int error_number = errno;
      const bool restored = PutBack(file, copy, written, key, encrypt);
      throw FileError(path,
                      std::string("write: ") + std::strerror(error_number) +
                          (restored ? "; the file was put back as it was"
                                    : "; the file could not be put back and is partly rewritten"),
                      error_number);
    }
  }
  file.Close();
}

}  // namespace kuvane
