// The cipher's dialog: refused pins keep it open, encrypting asks the pin twice, restoring once,
// and a file over the limit is refused.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "cipher/cipher.h"
#include "dialog_fixture.h"
#include "ui/cipher_dialog.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

class CipherDialogTest : public DialogTest {
 protected:
  // Runs the cipher command on `path` up to its dialog, which `step` then handles.
  void RunCipher(const std::string& path, ModalScript::Step step) {
    script_.Press(QMessageBox::Yes).PickFile(path).Then(std::move(step));
  }
  ModalScript script_;
};

TEST_F(CipherDialogTest, RefusedPinsKeepTheDialogOpenWithThePinSelected) {
  const std::string path = files.Write("secret.txt", "A");
  struct Refusal {
    const char* pin;
    const char* message;
    QMessageBox::Icon icon;
  };
  const Refusal refusals[] = {
      {"12 3", "整数値を入力してください。", QMessageBox::NoIcon},
      {"-1", "整数値を入力してください。", QMessageBox::NoIcon},
      {"65536", "整数値を入力してください。", QMessageBox::NoIcon},
      {"", "整数値を入力してください。", QMessageBox::NoIcon},
      {"10000", "0 と 9999 の２つ整数値を入力してください。", QMessageBox::Warning},
  };
  RunCipher(path, [&](QDialog& dialog) {
    auto* pin = Control<QLineEdit>(dialog, "120");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pin->text().toStdString(), "0");
    EXPECT_EQ(Control<QLineEdit>(dialog, "126")->text().toStdString(), path);
    EXPECT_TRUE(Checked(dialog, "127"));
    for (const Refusal& refusal : refusals) {
      SCOPED_TRACE(refusal.pin);
      const std::size_t before = script_.shown.size();
      script_.Press(QMessageBox::Ok);
      pin->setText(QString::fromUtf8(refusal.pin));
      Click(dialog, "1");
      ASSERT_EQ(script_.shown.size(), before + 1);
      EXPECT_EQ(script_.shown.back().text.toStdString(), refusal.message);
      EXPECT_EQ(script_.shown.back().icon, refusal.icon);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.focusWidget(), pin);
      EXPECT_EQ(pin->selectedText(), pin->text());
    }
    pin->setText(QStringLiteral(" 42\t"));  // blanks around the digits are allowed
    Click(dialog, "128");
    script_.Press(QMessageBox::Ok);        // the completion message
    QTest::keyClick(pin, Qt::Key_Return);  // Enter means OK
  });
  Trigger(ID_FILE_CIPHER);
  ASSERT_EQ(script_.shown.size(), 3u + 5u + 1u);
  EXPECT_EQ(script_.shown.back().title.toStdString(), "復元終了");
  const std::uint8_t key = DeriveKeyByte(42, LoadKeyAddend(*profile));
  EXPECT_EQ(files.Read("secret.txt"), std::string(1, static_cast<char>(RestoreByte('A', key))));
}

TEST_F(CipherDialogTest, EncryptingAsksThePinTwiceAndALongPathIsTaken) {
  // Longer than the old file box held: the path is the file's, not the box's.
  const std::filesystem::path dir = files.path() / std::string(120, 'd');
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "f.txt").string();
  WriteFileBytes(path, "A");
  RunCipher(path, [&](QDialog& dialog) {
    auto* pin = Control<QLineEdit>(dialog, "120");
    auto* again = Control<QLineEdit>(dialog, "129");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(again->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(dialog, "126")->text().toStdString(), path);
    pin->setText(QStringLiteral("42"));
    again->setText(QStringLiteral("24"));
    script_.Press(QMessageBox::Ok);
    Click(dialog, "1");
    EXPECT_EQ(script_.shown.back().text.toStdString(),
              "暗証番号が一致しません。入力し直してください。");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), again);
    EXPECT_EQ(again->selectedText(), again->text());
    again->setText(QStringLiteral("42"));
    script_.Press(QMessageBox::Ok);  // the completion message
    Click(dialog, "1");
  });
  Trigger(ID_FILE_CIPHER);
  EXPECT_EQ(script_.shown.back().title.toStdString(), "暗号化終了");
  const std::uint8_t key = DeriveKeyByte(42, LoadKeyAddend(*profile));
  EXPECT_EQ(ReadFileBytes(path), std::string(1, static_cast<char>(EncryptByte('A', key))));
}

TEST_F(CipherDialogTest, RestoringAsksThePinOnce) {
  const std::string path = files.Write("secret.txt", "A");
  RunCipher(path, [&](QDialog& dialog) {
    Click(dialog, "128");
    EXPECT_FALSE(Control<QLineEdit>(dialog, "129")->isEnabled());
    Control<QLineEdit>(dialog, "120")->setText(QStringLiteral("7"));
    script_.Press(QMessageBox::Ok);
    Click(dialog, "1");
  });
  Trigger(ID_FILE_CIPHER);
  EXPECT_EQ(script_.shown.back().title.toStdString(), "復元終了");
}

TEST_F(CipherDialogTest, AFileOverTheLimitIsRefusedWithTheLimitNamed) {
  const std::string path = files.Write("big.txt", std::string(kCipherMaxFileSize + 1, 'x'));
  script_.Press(QMessageBox::Yes).PickFile(path).Press(QMessageBox::Ok);
  Trigger(ID_FILE_CIPHER);
  ASSERT_EQ(script_.shown.size(), 3u) << "no PIN is asked";
  EXPECT_EQ(script_.shown[2].text.toStdString(),
            "ﾌｧｲﾙが大きすぎます。暗号化・復元できるのは 64,512 ﾊﾞｲﾄまでのﾌｧｲﾙです。");
  EXPECT_EQ(script_.shown[2].icon, QMessageBox::Warning);
  EXPECT_EQ(ReadFileBytes(path), std::string(kCipherMaxFileSize + 1, 'x'));
}

}  // namespace
}  // namespace kuvane::testing
