// The file cipher over arbitrary bytes and keys: restoring an encrypted file gives it back byte
// for byte, the encrypted file keeps its length, and the byte transforms undo each other.

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cipher/cipher.h"
#include "fuzz_support.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

const std::string& FilePath() {
  static const std::string path = "/dev/shm/kuvane-fuzz-cipher-" + std::to_string(::getpid());
  return path;
}

std::string Load() {
  std::ifstream in(FilePath(), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint16_t pin = static_cast<std::uint16_t>(in.Int16());
  const std::uint16_t addend = static_cast<std::uint16_t>(in.Int16());
  // Every direction button but the first restores.
  const CipherMode restore_mode = CipherModeOfButton(static_cast<std::int16_t>(in.Byte() % 4 + 1));
  const std::string original(in.Rest());
  const std::uint8_t key = DeriveKeyByte(pin, addend);

  for (std::string_view::size_type i = 0; i < original.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(original[i]);
    FUZZ_CHECK(RestoreByte(EncryptByte(b, key), key) == b);
    FUZZ_CHECK(EncryptByte(RestoreByte(b, key), key) == b);
  }
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(original.data(), static_cast<std::streamsize>(original.size()));
  }
  CipherFile(FilePath(), key, CipherMode::Encrypt);
  const std::string encrypted = Load();
  FUZZ_CHECK(encrypted.size() == original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    FUZZ_CHECK(static_cast<std::uint8_t>(encrypted[i]) ==
               EncryptByte(static_cast<std::uint8_t>(original[i]), key));
  }
  CipherFile(FilePath(), key, restore_mode);
  FUZZ_CHECK(Load() == original);
  return 0;
}
