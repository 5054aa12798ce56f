#include "cipher/cipher.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/failure.h"
#include "platform/file_io.h"

namespace kuvane {

namespace {

// The file of one CipherFile call, open for reading and writing, closed however the call ends.
class CipheredFile {
 public:
  // Read and write, never create or truncate: the file must exist and keeps its length.
  explicit CipheredFile(const std::string& path)
      : path_(path), file_(OpenFile(path, O_RDWR, "open for reading and writing")) {}

  // Up to `size` bytes from the current position; 0 at the end of the file.
  std::size_t Read(std::uint8_t* buffer, std::size_t size) {
    return ReadSome(file_.get(), buffer, size, path_);
  }

  // Writes all of `size` bytes at `offset`, adding the bytes that reached the file to `written`.
  // Returns 0, or the error number when the file refused them.
  int WriteAt(const std::uint8_t* bytes, std::size_t size, std::size_t offset,
              std::size_t& written) {
    const WriteOutcome outcome =
        TryWriteAllAt(file_.get(), bytes, size, static_cast<off_t>(offset));
    written += outcome.written;
    return outcome.error;
  }

  // Every byte has been written by now: an interrupted close has still closed the file, and
  // reporting it as a failure would have the user cipher the file a second time.
  void Close() {
    if (const int error = file_.Close(); error != 0 && error != EINTR)
      ThrowFileError(path_, "close", error);
  }

 private:
  std::string path_;
  FileDescriptor file_;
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
bool PutBack(CipheredFile& file, const std::vector<std::uint8_t>& copy, std::size_t count,
             std::uint8_t key, bool encrypted) {
  std::uint8_t block[kCipherBlockSize];
  for (std::size_t offset = 0; offset < count; offset += kCipherBlockSize) {
    const std::size_t n = std::min(kCipherBlockSize, count - offset);
    std::memcpy(block, copy.data() + offset, n);
    Transform(block, n, key, !encrypted);
    std::size_t ignored = 0;
    if (file.WriteAt(block, n, offset, ignored) != 0) return false;
  }
  return true;
}

}  // namespace

void CipherFile(const std::string& path, std::uint8_t key, CipherMode mode) {
  const bool encrypt = mode == CipherMode::Encrypt;
  CipheredFile file(path);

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
    if (const int error_number = file.WriteAt(copy.data() + offset, n, offset, written);
        error_number != 0) {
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
