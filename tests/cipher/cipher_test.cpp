/*
 * Checks the file cipher at two levels: the byte functions alone, against values worked out by
 * hand, then CipherFile on real files in a temporary directory. Expected file contents mostly come
 * from Encrypted, which runs EncryptByte over a string in memory, or from the plain bytes
 * themselves, so a difference points at how the file is read and written back. A PIN reaches
 * CipherFile as the key byte DeriveKeyByte makes of it. The last tests cover empty and oversized
 * files, paths that cannot be opened and writes that fail halfway.
 */
#include "cipher/cipher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "temp_dir.h"
#include "write_limit.h"

namespace kuvane {
namespace {

using testing::TempDir;

std::uint8_t U8(char c) { return static_cast<std::uint8_t>(c); }

// Every byte value, then the bytes a text file is made of, long enough to span several blocks
// and end inside one.
std::string MixedBytes(std::size_t size) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  // The explicit length 8 keeps the zero byte, at which a plain C string would end. With the ten
  // bytes appended, one text is 18 bytes long.
  const std::string text = std::string("line\r\n\0\x1A", 8) + "\x82\xA0\x83\x41 text\n";
  while (bytes.size() < size) bytes += text;
  // Cuts off the overshoot: for 3000 the loop stops at 256 + 153 * 18 = 3010 bytes.
  bytes.resize(size);
  return bytes;
}

std::string Encrypted(const std::string& plain, std::uint8_t key) {
  std::string out = plain;
  for (char& c : out) c = static_cast<char>(EncryptByte(U8(c), key));
  return out;
}

TEST(CipherByteTest, KnownValuesFixTheOrderOfXorAndSwap) {
  struct Case {
    std::uint8_t plain, key, encrypted;
  };
  const Case cases[] = {
      {0x41, 0x00, 0x14},  // a key byte with no bit set only exchanges the halves
      {0x41, 0x01, 0x04},  // XOR first, then exchange: swap(0x40)
      {0x00, 0xFF, 0xFF}, {0x0F, 0x0F, 0x00}, {0x1A, 0x5C, 0x64},  // swap(0x46)
  };
  for (const Case& c : cases) {
    // int() makes a failure print numbers; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(EncryptByte(c.plain, c.key), c.encrypted) << int(c.plain) << " " << int(c.key);
    EXPECT_EQ(RestoreByte(c.encrypted, c.key), c.plain) << int(c.plain) << " " << int(c.key);
  }
}

TEST(CipherByteTest, RestoreUndoesEncryptForEveryByteAndKey) {
  for (int k = 0; k < 256; ++k)
    for (int b = 0; b < 256; ++b)
      ASSERT_EQ(RestoreByte(EncryptByte(U8(b), U8(k)), U8(k)), b) << "byte " << b << " key " << k;
}

TEST(CipherByteTest, KeyByteIsTheLowByteOfPinPlusAddend) {
  EXPECT_EQ(DeriveKeyByte(0, 0), 0);
  EXPECT_EQ(DeriveKeyByte(9999, 0), 9999 % 256);
  EXPECT_EQ(DeriveKeyByte(255, 1), 0);
  EXPECT_EQ(DeriveKeyByte(65535, 65535), 0xFE);  // the 16-bit sum overflows
  // 9743 is the last start value because 9743 + 256 = 9999 is the highest PIN the dialog check
  // accepts.
  for (std::uint16_t pin : {0, 17, 9743})
    EXPECT_EQ(DeriveKeyByte(pin, kDefaultKeyAddend), DeriveKeyByte(pin + 256, kDefaultKeyAddend));
}

class CipherFileTest : public ::testing::Test {
 protected:
  std::uint8_t Key(std::uint16_t pin) const { return DeriveKeyByte(pin, kDefaultKeyAddend); }
  TempDir dir_;
};

TEST_F(CipherFileTest, EncryptsEveryByteInPlaceAndRestoresIt) {
  const std::string plain = MixedBytes(3000);
  const std::string path = dir_.Write("a.txt", plain);

  CipherFile(path, Key(1234), CipherMode::Encrypt);
  EXPECT_EQ(dir_.Read("a.txt"), Encrypted(plain, Key(1234)));

  CipherFile(path, Key(1234), CipherMode::Restore);
  EXPECT_EQ(dir_.Read("a.txt"), plain);
}

TEST_F(CipherFileTest, EncryptingTwiceIsNoRoundTripButRestoringTwiceIs) {
  const std::string plain = MixedBytes(1500);
  const std::string path = dir_.Write("a.txt", plain);

  CipherFile(path, Key(42), CipherMode::Encrypt);
  CipherFile(path, Key(42), CipherMode::Encrypt);
  // Two encryptions give plain ^ key ^ swap(key), because the second exchange undoes the first but
  // also exchanges the halves of the first key. That would be the plain text again if both halves
  // of the key byte were equal, so PIN 42 has to yield unequal ones.
  EXPECT_NE(dir_.Read("a.txt"), plain);
  CipherFile(path, Key(42), CipherMode::Restore);
  CipherFile(path, Key(42), CipherMode::Restore);
  EXPECT_EQ(dir_.Read("a.txt"), plain);
}

TEST_F(CipherFileTest, AnyNonZeroModeRestores) {
  const std::string plain = MixedBytes(300);
  for (std::int16_t mode : {1, 2, -1}) {
    // Encrypted in memory, so the test needs no Encrypt run of CipherFile, and written again each
    // round because the previous one restored the file.
    const std::string path = dir_.Write("a.txt", Encrypted(plain, Key(7)));
    CipherFile(path, Key(7), CipherModeOfButton(mode));
    EXPECT_EQ(dir_.Read("a.txt"), plain) << "mode " << mode;
  }
}

TEST_F(CipherFileTest, PinsDifferingBy256AreInterchangeable) {
  const std::string plain = MixedBytes(700);
  const std::string path = dir_.Write("a.txt", plain);
  CipherFile(path, Key(17), CipherMode::Encrypt);
  CipherFile(path, Key(17 + 256 * 3), CipherMode::Restore);
  EXPECT_EQ(dir_.Read("a.txt"), plain);
}

TEST_F(CipherFileTest, KeyByteWithNoBitSetOnlyExchangesHalves) {
  // Solves pin + addend = 0 modulo 256. An addend of 300 would give 256 - 44 = 212; the outer
  // modulo turns 256 into 0 when the addend is a multiple of 256.
  const std::uint16_t pin = (256 - kDefaultKeyAddend % 256) % 256;
  ASSERT_EQ(Key(pin), 0);
  const std::string path = dir_.Write("a.txt", "AAB");
  CipherFile(path, Key(pin), CipherMode::Encrypt);
  EXPECT_EQ(dir_.Read("a.txt"), "\x14\x14\x24");
}

TEST_F(CipherFileTest, RestoringWithAnotherPinGivesPlainXorBothKeys) {
  const std::string plain = MixedBytes(2100);
  const std::string path = dir_.Write("a.txt", plain);
  CipherFile(path, Key(100), CipherMode::Encrypt);
  CipherFile(path, Key(2024), CipherMode::Restore);

  const std::string result = dir_.Read("a.txt");
  ASSERT_EQ(result.size(), plain.size());
  // Restoring gives swap(swap(plain ^ k1)) ^ k2: the exchanges cancel and k1 ^ k2 stays. PINs 100
  // and 2024 (232 modulo 256) differ in the low byte, so the keys differ whatever the addend.
  const std::uint8_t both = Key(100) ^ Key(2024);
  ASSERT_NE(both, 0);
  for (std::size_t i = 0; i < plain.size(); ++i)
    ASSERT_EQ(U8(result[i]), U8(plain[i]) ^ both) << "at " << i;
}

TEST_F(CipherFileTest, EmptyFileStaysEmpty) {
  const std::string path = dir_.Write("empty", "");
  CipherFile(path, Key(0), CipherMode::Encrypt);
  EXPECT_EQ(dir_.Read("empty"), "");
}

TEST_F(CipherFileTest, LargestFileIsProcessedAndOneByteMoreIsRefusedUnchanged) {
  const std::string largest = MixedBytes(64512);
  const std::string path = dir_.Write("largest", largest);
  CipherFile(path, Key(5), CipherMode::Encrypt);
  EXPECT_EQ(dir_.Read("largest"), Encrypted(largest, Key(5)));

  const std::string too_large = MixedBytes(64513);
  const std::string other = dir_.Write("too-large", too_large);
  EXPECT_THROW(CipherFile(other, Key(5), CipherMode::Encrypt), MemoryError);
  EXPECT_EQ(dir_.Read("too-large"), too_large);
}

TEST_F(CipherFileTest, PathThatCannotBeOpenedForWritingIsReportedAndLeftAlone) {
  // A directory cannot be opened for writing even by root, so this case does not depend on
  // permissions.
  std::filesystem::create_directory(dir_.path() / "folder");
  EXPECT_THROW(CipherFile(dir_.File("folder"), Key(1), CipherMode::Encrypt), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "folder"));

  // Opening never creates the file.
  EXPECT_THROW(CipherFile(dir_.File("missing"), Key(1), CipherMode::Encrypt), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "missing"));
}

TEST_F(CipherFileTest, FailedWriteBackLeavesTheFileAsItWas) {
  const std::string plain = MixedBytes(5000);
  // At a block boundary, and inside a block so that the kernel first writes part of it.
  for (rlim_t limit : {2048, 2500}) {
    for (CipherMode mode : {CipherMode::Encrypt, CipherMode::Restore}) {
      const std::string path = dir_.Write("a.txt", plain);
      try {
        // Lives inside the try block, so unwinding lifts the limit before the handler and the next
        // dir_.Write run. It is still in force while CipherFile deals with the failure.
        testing::WriteLimit write_limit(limit);
        CipherFile(path, Key(321), mode);
        ADD_FAILURE() << "no failure at limit " << limit;
      } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.error_number(), EFBIG);
        EXPECT_NE(std::string(error.what()).find("left as it was"), std::string::npos)
            << error.what();
      }
      EXPECT_EQ(dir_.Read("a.txt"), plain)
          << "limit " << limit << " mode " << static_cast<int>(mode);
    }
  }
}

}  // namespace
}  // namespace kuvane
