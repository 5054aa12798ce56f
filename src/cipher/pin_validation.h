#pragma once

// The checks the cipher dialog makes when OK is pressed, as plain functions so that the dialog,
// the batch program and the tests share them. They read the PIN box's text but never put it into
// a message: the box may show only password echo, and the PIN appears nowhere else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cipher/cipher.h"

namespace kuvane {

enum class CipherField { Pin, Confirmation };

// Why OK was refused: the box to give the focus (with its text selected) and the message.
// A warning is a number out of range or mistyped; the others ask for a number at all.
struct CipherRefusal {
  CipherField field;
  std::string text;
  bool warning;
};

inline constexpr std::uint16_t kPinMax = 9999;

// The PIN box: an unsigned decimal number fitting 16 bits, blanks and tabs around it allowed,
// then no more than kPinMax. On acceptance `pin` holds the value; on refusal it is untouched.
std::optional<CipherRefusal> CheckPinText(std::string_view text, std::uint16_t& pin);

// The second PIN box of encryption: the same number once more, or the PIN is refused as
// mistyped, since a file encrypted under a PIN nobody knows is lost.
std::optional<CipherRefusal> CheckPinConfirmation(std::string_view confirm_text, std::uint16_t pin);

// The dialog's checks in its order: the PIN, then, when encrypting, its confirmation. On
// acceptance `pin` holds the value; on refusal it is untouched.
std::optional<CipherRefusal> CheckCipherDialog(std::string_view pin_text,
                                               std::string_view confirm_text, CipherMode mode,
                                               std::uint16_t& pin);

}  // namespace kuvane
