#pragma once

// Recognises the encoding of a text from its first bytes (a prefix of the file; a character cut
// at the end of the prefix is no evidence against an encoding).
//
// In order: a byte-order mark (UTF-8, UTF-16LE, UTF-16BE); ISO-2022-JP, a 7-bit text holding
// its escapes; UTF-8, a valid text with a sequence of three bytes or more, or that Shift-JIS
// cannot read, or with a run of two-byte sequences read whole up to an ASCII byte or the end
// (an accented Latin name); EUC-JP, a valid text that Shift-JIS cannot read, or whose EUC-JP
// reading is mostly the rows of kana and punctuation, or has a kanji followed by hiragana with
// every pair a character of JIS X 0208; otherwise Shift-JIS, the program's own, which pure
// ASCII is too. A short half-width katakana text reads as valid EUC-JP by accident, but its
// pairs fall outside the kana rows and put no hiragana after a kanji, so it stays Shift-JIS.

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding/text_encoding.h"

namespace kuvane::encoding {

// How many bytes of a file the recognition looks at.
inline constexpr std::size_t kDetectPrefix = 64 * 1024;

TextEncoding DetectEncoding(std::string_view prefix);

// Whether `prefix`, recognised as Shift-JIS, is kDetectPrefix bytes of ASCII alone, which tell
// nothing of the encoding: the bytes after it must be looked at (LaterEncoding).
bool TellsNothing(std::string_view prefix);

// The recognition of a text whose first bytes tell nothing: the kDetectPrefix bytes from its
// first non-ASCII byte on are recognised as a prefix would be. A Ctrl-Z ends the text.
class LaterEncoding {
 public:
  // Takes the next bytes of the text, from its start or from anywhere in its ASCII lead; true
  // once the encoding is known, and later bytes are not needed.
  bool Feed(std::string_view bytes);
  // The encoding of the bytes fed so far, the text's end having come after them.
  TextEncoding Found() const;

 private:
  std::string window_;  // from the first non-ASCII byte on
  bool known_ = false;
  TextEncoding found_ = kShiftJis;
};

}  // namespace kuvane::encoding
