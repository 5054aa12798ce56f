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

void Transform(std::uint8_t* bytes, std::size_t size, std::uint8_t key, bool encrypt) {
  if (encrypt) {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = EncryptByte(bytes[i], key);
  } else {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = RestoreByte(bytes[i], key);
  }
}

}  // namespace

void CipherFile(const std::string& path, std::uint8_t key, CipherMode mode) {
  const bool encrypt = mode == CipherMode::Encrypt;
  const FileDescriptor file = OpenRegularFile(path, "open");
  const FileIdentity identity = IdentityOf(file.get(), path);

  // One read pass into the memory copy. Nothing is written until the whole file is in memory,
  // so a file too large for it is refused unchanged.
  std::vector<std::uint8_t> copy;
  copy.reserve(kCipherMaxFileSize);
  std::uint8_t block[kCipherBlockSize];
  for (;;) {
    const std::size_t n = ReadSome(file.get(), block, sizeof block, path);
    if (n == 0) break;
    if (copy.size() + n > kCipherMaxFileSize)
      throw MemoryError(path + ": the file is longer than " + std::to_string(kCipherMaxFileSize) +
                        " bytes");
    Transform(block, n, key, encrypt);
    copy.insert(copy.end(), block, block + n);
  }

  // One write pass, in blocks, into the file that takes the old one's place whole: a kill at
  // any moment leaves the file wholly as it was or wholly transformed, never half of each.
  AtomicReplace replace(path);
  replace.ExpectUnchanged(identity);
  try {
    for (std::size_t offset = 0; offset < copy.size(); offset += kCipherBlockSize)
      replace.Write(copy.data() + offset, std::min(kCipherBlockSize, copy.size() - offset));
    replace.Commit();
  } catch (const FileError& e) {
    throw FileError(path, std::string(e.what()) + "; the file was left as it was",
                    e.error_number());
  }
}

}  // namespace kuvane
