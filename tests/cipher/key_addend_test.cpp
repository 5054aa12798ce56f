#include <gtest/gtest.h>

#include <string>

#include "cipher/cipher.h"
#include "cipher/cipher_command.h"
#include "platform/profile.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;
using testing::TempDir;

TEST(KeyAddendTest, ReadsADecimalUpTo65535AndOtherwiseTheDefault) {
  TempDir dir;
  struct Case {
    const char* ini;
    std::uint16_t addend;
  };
  // Section and key names match in either case. A value that does not fit is dropped as a whole:
  // 65536 does not wrap to 0, and 12x is not read as 12.
  const Case cases[] = {
      {"[CIPHER]\nKEY_ADDEND=1234\n", 1234},
      {"[CIPHER]\nKEY_ADDEND=0\n", 0},
      {"[CIPHER]\nKEY_ADDEND=65535\n", 65535},
      {"[cipher]\nkey_addend=77\n", 77},
      {"[CIPHER]\nKEY_ADDEND=65536\n", kDefaultKeyAddend},
      {"[CIPHER]\nKEY_ADDEND=-1\n", kDefaultKeyAddend},
      {"[CIPHER]\nKEY_ADDEND=12x\n", kDefaultKeyAddend},
      {"[CIPHER]\nKEY_ADDEND=\n", kDefaultKeyAddend},
      {"[TAB]\nKEY_ADDEND=5\n", kDefaultKeyAddend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    EXPECT_EQ(LoadKeyAddend(PrivateProfile(dir.Write("KUVANE.INI", c.ini))), c.addend);
  }
  EXPECT_EQ(LoadKeyAddend(PrivateProfile(dir.File("missing.ini"))), kDefaultKeyAddend);
}

TEST(KeyAddendTest, CommandEncryptsWithTheProfilesAddend) {
  TempDir dir;
  const PrivateProfile profile(dir.Write("KUVANE.INI", "[CIPHER]\nKEY_ADDEND=300\n"));
  const std::string path = dir.Write("a.txt", "A");
  ScriptedHost host;
  host.Answer(Reply::Yes).ChooseFile(FileChoice{path, "a.txt"});
  host.cipher_dialogs.push_back(
      ScriptedHost::Ok<CipherDialogValues>([](CipherDialogValues& v) { v.pin = 212; }));
  OnFileCipher(host, LoadKeyAddend(profile));
  // 212 + 300 = 512: a key byte with no bit set, so 'A' only exchanges its halves.
  EXPECT_EQ(dir.Read("a.txt"), "\x14");
}

}  // namespace
}  // namespace kuvane
