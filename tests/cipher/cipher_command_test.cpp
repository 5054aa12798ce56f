#include "cipher/cipher_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command.h"
#include "cipher/cipher.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "write_limit.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;
using testing::TempDir;
using Calls = std::vector<std::string>;

constexpr std::uint16_t kAddend = 1000;
// The CR LF and the 0x1A byte are there because text-mode reading could alter them or stop at
// them. The expected files have them transformed like the other bytes.
constexpr char kPlain[] = "secret line\r\n\x1A";
// Pairs of label and pattern parted by bars, with a double bar at the end. The test compares the
// whole string.
constexpr char kFilter[] =
    "全部(*.*)|*.*|文章ﾌｧｲﾙ(*.DOC *.TXT)|*.DOC;*.TXT|C++ﾌｧｲﾙ(*.cpp *.h)|*.cpp;*.h|Cﾌｧｲﾙ(*.c "
    "*.h)|*.c;*.h||";

// Uses the program's own EncryptByte and DeriveKeyByte, so it shows that the command applies them
// to the whole file with the right PIN and addend, not that the cipher itself gives particular
// values.
std::string Encrypted(const std::string& plain, std::uint16_t pin) {
  std::string out = plain;
  for (char& c : out)
    c = static_cast<char>(EncryptByte(static_cast<std::uint8_t>(c), DeriveKeyByte(pin, kAddend)));
  return out;
}

class CipherCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = dir_.Write("a.txt", kPlain); }
  // Queues the Yes and the file choice, and returns the host so that a test can add its dialog
  // handler in the same statement.
  ScriptedHost& ChooseOurFile() {
    host_.Answer(Reply::Yes).ChooseFile(FileChoice{path_, "a.txt"});
    return host_;
  }
  void ExpectMessage(std::size_t index, const char* text, const char* caption) {
    // Leaves only this helper when the message is missing; the calling test goes on.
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
  // A single call in the list shows that neither the file dialog nor a closing message followed
  // the refusal.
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
    EXPECT_EQ(v.m_nPin, 0);
    EXPECT_EQ(v.m_strFile, path_);
    EXPECT_EQ(v.m_nCipherMode, kEncryptButton);
    // Entered and then cancelled: the false below must make the command ignore this PIN.
    v.m_nPin = 1234;
    return false;
  });
  OnFileCipher(host_, kAddend);
  EXPECT_EQ(host_.calls, (Calls{"message", "open-dialog", "dialog113", "beep", "message"}));
  ExpectMessage(1, "ﾌｧｲﾙの暗号化・復元を中止します", "暗証番号入力なし");
  EXPECT_EQ(dir_.Read("a.txt"), kPlain);
}

TEST_F(CipherCommandTest, EncryptsTheChosenFileUnderTheWaitCursorAndSaysSo) {
  ChooseOurFile().cipher_dialogs.push_back(
      ScriptedHost::Ok<CipherDialogValues>([](CipherDialogValues& v) { v.m_nPin = 4321; }));
  // The wait cursor has to be gone before the completion message appears, as the order of the
  // calls shows.
  OnFileCipher(host_, kAddend);
  EXPECT_EQ(host_.calls,
            (Calls{"message", "open-dialog", "dialog113", "wait+", "wait-", "message"}));
  ExpectMessage(1, "ﾌｧｲﾙは暗号化されました", "暗号化終了");
  EXPECT_EQ(host_.beeps, 0);
  EXPECT_EQ(dir_.Read("a.txt"), Encrypted(kPlain, 4321));
}

TEST_F(CipherCommandTest, RestoreModesRestoreAndSaySo) {
  // Both values must restore, not only 1.
  for (std::int16_t mode : {1, -1}) {
    SCOPED_TRACE(mode);
    // Encrypted anew because the round before left the file restored.
    dir_.Write("a.txt", Encrypted(kPlain, 9999));
    // A host of its own for each round, so that the message count and indexes start from zero.
    ScriptedHost host;
    host.Answer(Reply::Yes).ChooseFile(FileChoice{path_, "a.txt"});
    host.cipher_dialogs.push_back(
        ScriptedHost::Ok<CipherDialogValues>([mode](CipherDialogValues& v) {
          v.m_nPin = 9999;
          v.m_nCipherMode = mode;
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
      ScriptedHost::Ok<CipherDialogValues>([&](CipherDialogValues& v) { v.m_strFile = other; }));
  OnFileCipher(host_, kAddend);
  // The handler leaves the PIN at 0, which is accepted as a PIN like another and not taken as a
  // missing one.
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
          ScriptedHost::Ok<CipherDialogValues>([](CipherDialogValues& v) { v.m_nPin = 77; }));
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
  // The cursor is released on the way out of the failure, before the error message is shown.
  EXPECT_EQ(host_.calls,
            (Calls{"message", "open-dialog", "dialog113", "wait+", "wait-", "message"}));
  EXPECT_EQ(host_.messages[1].text, "コマンドは失敗しました。");
  EXPECT_EQ(host_.messages[1].icon, Icon::Stop);
  EXPECT_EQ(host_.wait_depth, 0);
  // The failed command must not leave a new file at the path.
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(CipherCommandTest, FailedWriteBackLeavesTheFileAsItWasAndIsReported) {
  // Twice the limit set below, so the new content cannot be written in full.
  const std::string plain(6000, 'x');
  dir_.Write("a.txt", plain);
  ChooseOurFile().cipher_dialogs.push_back(
      ScriptedHost::Ok<CipherDialogValues>([](CipherDialogValues& v) { v.m_nPin = 12; }));
  {
    // Lives in a block of its own, so the limit object is gone before the checks run.
    testing::WriteLimit write_limit(3000);
    EXPECT_FALSE(RunCommand(host_, [&] { OnFileCipher(host_, kAddend); }));
  }
  ASSERT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(host_.messages[1].text, "コマンドは失敗しました。");
  EXPECT_EQ(host_.wait_depth, 0);
  // The old content must be there whole: neither cut at 3000 bytes nor partly encrypted.
  EXPECT_EQ(dir_.Read("a.txt"), plain);
}

}  // namespace
}  // namespace kuvane
