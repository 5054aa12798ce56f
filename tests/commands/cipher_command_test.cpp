#include "commands/cipher_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command.h"
#include "cipher/cipher.h"
#include "platform/profile.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "write_limit.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;
using testing::TempDir;
using Calls = std::vector<std::string>;

constexpr std::uint16_t kAddend = 1000;
constexpr char kPlain[] = "secret line\r\n\x1A";
constexpr char kFilter[] =
    "全部(*.*)|*.*|文章ﾌｧｲﾙ(*.DOC *.TXT)|*.DOC;*.TXT|C++ﾌｧｲﾙ(*.cpp *.h)|*.cpp;*.h|Cﾌｧｲﾙ(*.c "
    "*.h)|*.c;*.h||";

std::string Encrypted(const std::string& plain, std::uint16_t pin) {
  std::string out = plain;
  for (char& c : out)
    c = static_cast<char>(EncryptByte(static_cast<std::uint8_t>(c), DeriveKeyByte(pin, kAddend)));
  return out;
}

class CipherCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = dir_.Write("a.txt", kPlain); }
  ScriptedHost& ChooseOurFile() {
    host_.Answer(Reply::Yes).ChooseFile(FileChoice{path_, "a.txt"});
    return host_;
  }
  void ExpectMessage(std::size_t index, const char* text, const char* caption) {
    ASSERT_LT(index, host_.messages.size());
    EXPECT_EQ(host_.messages[index].text, text);
    EXPECT_EQ(host_.messages[index].caption, caption);
    EXPECT_EQ(host_.messages[index].buttons, Buttons::Ok);
    EXPECT_EQ(host_.messages[index].icon, Icon::None);
  }

  TempDir dir_;
  std::string path_;
  ScriptedHost host_;
};

TEST_F(CipherCommandTest, AnythingButYesEndsSilently) {
  host_.Answer(Reply::No);
  OnFileCipher(host_, kAddend);
  EXPECT_EQ(host_.calls, Calls{"message"});
  EXPECT_EQ(host_.messages[0].text, "ﾌｧｲﾙを暗号化・復元します");
  EXPECT_EQ(host_.messages[0].caption, "ファイル暗号化");
  EXPECT_EQ(host_.messages[0].buttons, Buttons::YesNo);
  EXPECT_EQ(host_.messages[0].icon, Icon::None);
  EXPECT_EQ(dir_.Read("a.txt"), kPlain);
}

TEST_F(CipherCommandTest, CancelledFileChoiceBeepsAndSaysNoFileWasChosen) {
  host_.Answer(Reply::Yes).ChooseFile(std::nullopt);
  OnFileCipher(host_, kAddend);
  EXPECT_EQ(host_.calls, (Calls{"message", "open-dialog", "beep", "message"}));
  EXPECT_EQ(host_.filters, std::vector<std::string>{kFilter});
  ExpectMessage(1, "ﾌｧｲﾙの暗号化・復元を中止します", "ファイル選択なし");
}

TEST_F(CipherCommandTest, CancelledDialogBeepsAndSaysNoPinWasGiven) {
  ChooseOurFile().cipher_dialogs.push_back([&](CipherDialogValues& v) {
    // The dialog opens with PIN 0, the chosen path and encryption checked.
    EXPECT_EQ(v.pin, 0);
    EXPECT_EQ(v.file, path_);
    EXPECT_EQ(v.mode, kEncryptButton);
    v.pin = 1234;
    return false;
  });
  OnFileCipher(host_, kAddend);
  EXPECT_EQ(host_.calls, (Calls{"message", "open-dialog", "dialog-cipher", "beep", "message"}));
  ExpectMessage(1, "ﾌｧｲﾙの暗号化・復元を中止します", "暗証番号入力なし");
  EXPECT_EQ(dir_.Read("a.txt"), kPlain);
}

TEST_F(CipherCommandTest, EncryptsTheChosenFileUnderTheWaitCursorAndSaysSo) {
  ChooseOurFile().cipher_dialogs.push_back(
      ScriptedHost::Ok<CipherDialogValues>([](CipherDialogValues& v) { v.pin = 4321; }));
  OnFileCipher(host_, kAddend);
  EXPECT_EQ(host_.calls,
            (Calls{"message", "open-dialog", "dialog-cipher", "wait+", "wait-", "message"}));
  ExpectMessage(1, "ﾌｧｲﾙは暗号化されました", "暗号化終了");
  EXPECT_EQ(host_.beeps, 0);
  EXPECT_EQ(dir_.Read("a.txt"), Encrypted(kPlain, 4321));
}

TEST_F(CipherCommandTest, RestoreModesRestoreAndSaySo) {
  for (std::int16_t mode : {1, -1}) {
    SCOPED_TRACE(mode);
    dir_.Write("a.txt", Encrypted(kPlain, 9999));
    ScriptedHost host;
    host.Answer(Reply::Yes).ChooseFile(FileChoice{path_, "a.txt"});
    host.cipher_dialogs.push_back(
        ScriptedHost::Ok<CipherDialogValues>([mode](CipherDialogValues& v) {
          v.pin = 9999;
          v.mode = mode;
        }));
    OnFileCipher(host, kAddend);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, "ﾌｧｲﾙは復元されました");
    EXPECT_EQ(host.messages[1].caption, "復元終了");
    EXPECT_EQ(host.messages[1].icon, Icon::None);
    EXPECT_EQ(dir_.Read("a.txt"), kPlain);
  }
}

TEST_F(CipherCommandTest, TransformsTheChosenPathNotTheDialogsFileBox) {
  const std::string other = dir_.Write("other.txt", kPlain);
  ChooseOurFile().cipher_dialogs.push_back(
      ScriptedHost::Ok<CipherDialogValues>([&](CipherDialogValues& v) { v.file = other; }));
  OnFileCipher(host_, kAddend);
  EXPECT_EQ(dir_.Read("a.txt"), Encrypted(kPlain, 0));
  EXPECT_EQ(dir_.Read("other.txt"), kPlain);
}

TEST_F(CipherCommandTest, TheLargestFileIsEncryptedAndOneByteMoreIsRefusedBeforeThePin) {
  struct Case {
    std::size_t size;
    bool refused;
  };
  for (const Case c : {Case{kCipherMaxFileSize - 1, false}, Case{kCipherMaxFileSize, false},
                       Case{kCipherMaxFileSize + 1, true}}) {
    SCOPED_TRACE(c.size);
    const std::string plain(c.size, 'p');
    dir_.Write("a.txt", plain);
    ScriptedHost host;
    host.Answer(Reply::Yes).ChooseFile(FileChoice{path_, "a.txt"});
    if (!c.refused) {
      host.cipher_dialogs.push_back(
          ScriptedHost::Ok<CipherDialogValues>([](CipherDialogValues& v) { v.pin = 77; }));
    }
    OnFileCipher(host, kAddend);
    ASSERT_EQ(host.messages.size(), 2u);
    if (c.refused) {
      EXPECT_EQ(host.calls, (Calls{"message", "open-dialog", "beep", "message"}));
      EXPECT_EQ(host.messages[1].text,
                "ﾌｧｲﾙが大きすぎます。暗号化・復元できるのは 64,512 ﾊﾞｲﾄまでのﾌｧｲﾙです。");
      EXPECT_EQ(host.messages[1].icon, Icon::Exclamation);
      EXPECT_EQ(dir_.Read("a.txt"), plain);
    } else {
      EXPECT_EQ(host.messages[1].text, "ﾌｧｲﾙは暗号化されました");
      EXPECT_EQ(dir_.Read("a.txt"), Encrypted(plain, 77));
    }
  }
}

TEST_F(CipherCommandTest, FailureIsReportedWithoutCompletionMessage) {
  // The file goes away between the choice and the transform.
  ChooseOurFile().cipher_dialogs.push_back(ScriptedHost::Ok<CipherDialogValues>(
      [&](CipherDialogValues&) { std::filesystem::remove(path_); }));
  EXPECT_FALSE(RunCommand(host_, [&] { OnFileCipher(host_, kAddend); }));
  EXPECT_EQ(host_.calls,
            (Calls{"message", "open-dialog", "dialog-cipher", "wait+", "wait-", "message"}));
  EXPECT_EQ(host_.messages[1].text, "コマンドは失敗しました。");
  EXPECT_EQ(host_.messages[1].icon, Icon::Stop);
  EXPECT_EQ(host_.wait_depth, 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(CipherCommandTest, FailedWriteBackLeavesTheFileAsItWasAndIsReported) {
  const std::string plain(6000, 'x');
  dir_.Write("a.txt", plain);
  ChooseOurFile().cipher_dialogs.push_back(
      ScriptedHost::Ok<CipherDialogValues>([](CipherDialogValues& v) { v.pin = 12; }));
  {
    testing::WriteLimit write_limit(3000);
    EXPECT_FALSE(RunCommand(host_, [&] { OnFileCipher(host_, kAddend); }));
  }
  ASSERT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(host_.messages[1].text, "コマンドは失敗しました。");
  EXPECT_EQ(host_.wait_depth, 0);
  EXPECT_EQ(dir_.Read("a.txt"), plain);
}

TEST(CipherCommandAddend, EncryptsWithTheProfilesAddend) {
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

TEST(CipherRefusalBox, IsShownUnderTheApplicationTitleWithoutThePin) {
  std::uint16_t pin = 0;
  const auto range = CheckPinText("43210", pin);
  ASSERT_TRUE(range.has_value());
  testing::ScriptedHost host;
  ShowCipherRefusal(host, *range);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "0 と 9999 の２つ整数値を入力してください。");
  EXPECT_EQ(host.messages[0].caption, "Windows アプリケーション KUVANE");
  EXPECT_EQ(host.messages[0].buttons, Buttons::Ok);
  EXPECT_EQ(host.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(host.messages[0].text.find("43210"), std::string::npos);
}

}  // namespace
}  // namespace kuvane
