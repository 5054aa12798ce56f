#pragma once

// The file cipher: every byte of a file is replaced by its transform under one 8-bit key byte
// derived from a numeric PIN. Same length, no header, no marker, no check value.
//
// This hides text from a casual reader; it is no protection against anyone who tries.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kuvane {

class PrivateProfile;

enum class CipherMode { Encrypt, Restore };

// The cipher dialog's direction buttons by index: the first encrypts, and any other index,
// none chosen (-1) too, restores.
inline constexpr std::int16_t kEncryptButton = 0;
constexpr CipherMode CipherModeOfButton(std::int16_t button) {
  return button == kEncryptButton ? CipherMode::Encrypt : CipherMode::Restore;
}

// The size of every read and write of CipherFile.
inline constexpr std::size_t kCipherBlockSize = 1024;
// The largest file CipherFile holds in memory: 63 blocks, the most a 16-bit size can count.
inline constexpr std::size_t kCipherMaxFileSize = 63 * kCipherBlockSize;  // 64,512

// The key addend files are encrypted with unless KUVANE.INI names another.
inline constexpr std::uint16_t kDefaultKeyAddend = 0x3A5C;

constexpr std::uint8_t SwapHalves(std::uint8_t b) {
  return static_cast<std::uint8_t>(((b << 4) | (b >> 4)) & 0xFF);
}

// Only the low eight bits of the sum count, so PINs 256 apart give the same key byte.
constexpr std::uint8_t DeriveKeyByte(std::uint16_t pin, std::uint16_t key_addend) {
  return static_cast<std::uint8_t>((pin + key_addend) & 0xFF);
}

constexpr std::uint8_t EncryptByte(std::uint8_t b, std::uint8_t k) {
  return SwapHalves(static_cast<std::uint8_t>(b ^ k));
}

constexpr std::uint8_t RestoreByte(std::uint8_t b, std::uint8_t k) {
  return static_cast<std::uint8_t>(SwapHalves(b) ^ k);
}

// Transforms the whole file at `path`: EncryptByte to encrypt, RestoreByte to restore. The file is
// read whole into memory first, so a file that is no regular file, that it cannot open or that is
// longer than kCipherMaxFileSize is left untouched. The result takes the file's place as a whole
// (AtomicReplace: same name, mode, owner where permitted, attributes), so that whatever happens
// the file is wholly as it was or wholly transformed; a file the user may not write, one with
// other hard links, and one that another program changed while it was read are refused, left
// as they are. Throws FileError or MemoryError.
void CipherFile(const std::string& path, std::uint8_t key, CipherMode mode);

namespace profile_names {
inline constexpr const char kCipher[] = "CIPHER";
inline constexpr const char kKeyAddend[] = "KEY_ADDEND";
}  // namespace profile_names

// Section "CIPHER", key "KEY_ADDEND": a decimal 0..65535; a missing or other value gives
// kDefaultKeyAddend.
std::uint16_t LoadKeyAddend(const PrivateProfile& profile);

}  // namespace kuvane
