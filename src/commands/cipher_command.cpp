#include "commands/cipher_command.h"

#include <sys/stat.h>

#include "app/texts.h"
#include "cipher/cipher.h"
#include "commands/cipher_texts.h"

namespace kuvane {

void OnFileCipher(Host& host, std::uint16_t key_addend) {
  if (host.ShowMessage(texts::kCipherConfirm, texts::kCipherConfirmCaption, Buttons::YesNo,
                       Icon::None) != Reply::Yes)
    return;

  const std::optional<FileChoice> choice = host.ChooseFileToOpen(texts::kCipherFileFilter);
  if (!choice) {
    host.Beep();
    host.ShowMessage(texts::kCipherCancelled, texts::kNoFileCaption, Buttons::Ok, Icon::None);
    return;
  }

  // A file the cipher cannot hold is refused before the PIN is asked, with the limit named.
  struct stat status {};
  if (::stat(choice->path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<unsigned long long>(status.st_size) > kCipherMaxFileSize) {
    host.Beep();
    host.ShowMessage(texts::kFileTooLarge, texts::kCipherConfirmCaption, Buttons::Ok,
                     Icon::Exclamation);
    return;
  }

  CipherDialogValues values;
  values.file = choice->path;
  values.mode = kEncryptButton;
  if (!Ask<DialogKind::Cipher>(host, values)) {
    host.Beep();
    host.ShowMessage(texts::kCipherCancelled, texts::kNoPinCaption, Buttons::Ok, Icon::None);
    return;
  }

  const CipherMode mode = CipherModeOfButton(values.mode);
  {
    WaitCursor wait(host);
    // The chosen path, not the dialog's file box, which only shows it.
    CipherFile(choice->path, DeriveKeyByte(values.pin, key_addend), mode);
  }

  if (mode == CipherMode::Encrypt)
    host.ShowMessage(texts::kEncrypted, texts::kEncryptedCaption, Buttons::Ok, Icon::None);
  else
    host.ShowMessage(texts::kRestored, texts::kRestoredCaption, Buttons::Ok, Icon::None);
}

void ShowCipherRefusal(Host& host, const CipherRefusal& refusal) {
  host.ShowMessage(refusal.text, texts::kAppTitle, Buttons::Ok,
                   refusal.warning ? Icon::Exclamation : Icon::None);
}

}  // namespace kuvane
