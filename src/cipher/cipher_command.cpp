#include "cipher/cipher_command.h"

#include "cipher/cipher.h"

namespace kuvane {

namespace {

constexpr char kConfirmText[] = "ﾌｧｲﾙを暗号化・復元します";
constexpr char kConfirmCaption[] = "ファイル暗号化";
constexpr char kCancelledText[] = "ﾌｧｲﾙの暗号化・復元を中止します";
constexpr char kNoFileCaption[] = "ファイル選択なし";
constexpr char kNoPinCaption[] = "暗証番号入力なし";
constexpr char kEncryptedText[] = "ﾌｧｲﾙは暗号化されました";
constexpr char kEncryptedCaption[] = "暗号化終了";
constexpr char kRestoredText[] = "ﾌｧｲﾙは復元されました";
constexpr char kRestoredCaption[] = "復元終了";

}  // namespace

void OnFileCipher(Host& host, std::uint16_t key_addend) {
  if (host.ShowMessage(kConfirmText, kConfirmCaption, Buttons::YesNo, Icon::None) != Reply::Yes)
    return;

  const std::optional<FileChoice> choice = host.ChooseFileToOpen(kCipherFileFilter);
  if (!choice) {
    host.Beep();
    host.ShowMessage(kCancelledText, kNoFileCaption, Buttons::Ok, Icon::None);
    return;
  }

  CipherDialogValues values;
  values.m_strFile = choice->path;
  values.m_nCipherMode = kEncryptButton;
  if (!host.RunCipherDialog(values)) {
    host.Beep();
    host.ShowMessage(kCancelledText, kNoPinCaption, Buttons::Ok, Icon::None);
    return;
  }

  const CipherMode mode = CipherModeOfButton(values.m_nCipherMode);
  {
    WaitCursor wait(host);
    // The chosen path, not the dialog's file box, which only shows it.
    CipherFile(choice->path, DeriveKeyByte(values.m_nPin, key_addend), mode);
  }

  if (mode == CipherMode::Encrypt)
    host.ShowMessage(kEncryptedText, kEncryptedCaption, Buttons::Ok, Icon::None);
  else
    host.ShowMessage(kRestoredText, kRestoredCaption, Buttons::Ok, Icon::None);
}

}  // namespace kuvane
