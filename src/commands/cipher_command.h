#pragma once

// The file cipher command: the user confirms, picks any file, types the PIN and the direction,
// and the file is transformed in place. It works on the chosen file alone and leaves the open
// work files and the view as they are.

#include <cstdint>

#include "app/host.h"
#include "cipher/pin_validation.h"

namespace kuvane {

// Encrypts or restores the file the user picks, with the key byte of the typed PIN under
// `key_addend` (LoadKeyAddend gives the user's setting). A file or memory failure leaves the
// command as FileError or MemoryError for RunCommand to report; no completion message follows.
void OnFileCipher(Host& host, std::uint16_t key_addend);

// Shows the cipher dialog's refusal in a message box under the application title, with an OK
// button, an exclamation icon for a warning.
void ShowCipherRefusal(Host& host, const CipherRefusal& refusal);

}  // namespace kuvane
