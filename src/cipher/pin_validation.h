#pragma once

// The checks the cipher dialog makes when OK is pressed, as plain functions so that the dialog,
// the batch program and the tests share them. They read the PIN box's text but never put it into
// a message: the box may show only password echo, and the PIN appears nowhere else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/host.h"

namespace kuvane {

enum class CipherField { Pin, File };

// Why OK was refused: the box to give the focus (with its text selected) and the message box.
struct CipherRefusal {
  CipherField field;
  std::string text;
  Icon icon;
};

inline constexpr std::uint16_t kPinMax = 9999;
// The longest path the file box accepts, in the bytes of its Shift-JIS form.
inline constexpr std::size_t kCipherPathMax = 80;

// The PIN box: an unsigned decimal number fitting 16 bits, blanks and tabs around it allowed,
// then no more than kPinMax. On acceptance `pin` holds the value; on refusal it is untouched.
std::optional<CipherRefusal> CheckPinText(std::string_view text, std::uint16_t& pin);

// The file box: at most kCipherPathMax bytes once the UTF-8 path is written in Shift-JIS.
std::optional<CipherRefusal> CheckCipherPath(std::string_view utf8_path);

// Both checks in the dialog's order, the PIN first.
std::optional<CipherRefusal> CheckCipherDialog(std::string_view pin_text,
                                               std::string_view utf8_path, std::uint16_t& pin);

// The number of bytes `utf8` takes in Shift-JIS: one for ASCII and half-width katakana, two for
// any other character. A byte that is not part of a well-formed UTF-8 sequence counts as one.
std::size_t ShiftJisLength(std::string_view utf8);

// Shows the refusal's message box under the application title, with an OK button.
void ShowCipherRefusal(Host& host, const CipherRefusal& refusal);

}  // namespace kuvane
