#include "encoding/detect_encoding.h"

#include <cstdint>
#include <cstring>

#include "encoding/repertoire.h"
#include "platform/shift_jis.h"

namespace kuvane::encoding {

namespace {

using Bytes = std::basic_string_view<unsigned char>;

bool StartsWith(std::string_view text, std::string_view mark) {
  return text.substr(0, mark.size()) == mark;
}

bool IsSevenBit(Bytes text) {
  for (const unsigned char b : text)
    if (b >= 0x80) return false;
  return true;
}

// The designations of the JIS character sets: ESC $ @, ESC $ B, ESC $ ( D, ESC ( I, ESC ( J.
bool HoldsJisEscape(std::string_view text) {
  for (const std::string_view escape : {"\x1B$@", "\x1B$B", "\x1B$(D", "\x1B(I", "\x1B(J"})
    if (text.find(escape) != std::string_view::npos) return true;
  return false;
}

struct Utf8Reading {
  bool valid = true;
  std::int64_t multibyte = 0;  // sequences of two bytes or more
  std::int64_t long_ones = 0;  // of three bytes or more: where Japanese lies in Unicode
  // Runs of non-ASCII bytes read whole, up to an ASCII byte or the end: a cut sequence at the
  // end of the prefix leaves its run open.
  std::int64_t closed_runs = 0;
};

Utf8Reading ReadUtf8(Bytes text) {
  Utf8Reading r;
  std::size_t i = 0;
  bool in_run = false;
  while (i < text.size()) {
    const unsigned char b = text[i];
    std::size_t length = 0;
    char32_t c = 0;
    if (b < 0x80) {
      if (in_run) ++r.closed_runs;
      in_run = false;
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      c = b & 0x07;
    } else {
      r.valid = false;
      return r;
    }
    if (i + length > text.size()) {  // cut by the end of the prefix
      for (std::size_t k = i + 1; k < text.size(); ++k)
        if ((text[k] & 0xC0) != 0x80) r.valid = false;
      return r;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((text[i + k] & 0xC0) != 0x80) {
        r.valid = false;
        return r;
      }
      c = (c << 6) | (text[i + k] & 0x3F);
    }
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      r.valid = false;
      return r;
    }
    ++r.multibyte;
    if (length >= 3) ++r.long_ones;
    in_run = true;
    i += length;
  }
  if (in_run) ++r.closed_runs;
  return r;
}

struct SjisReading {
  std::int64_t errors = 0;  // bytes and pairs that code page 932 does not define
  std::int64_t pairs = 0;
  std::int64_t user_defined = 0;
};

SjisReading ReadSjis(Bytes text) {
  const auto& codes = Cp932Codes();
  SjisReading r;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = text[i];
    const bool lead = IsLeadByte(b);
    if (!lead) {
      if (!codes.test(b)) ++r.errors;
      ++i;
      continue;
    }
    if (i + 1 == text.size()) break;  // cut by the end of the prefix
    const unsigned code = b * 256u + text[i + 1];
    if (!codes.test(code)) {
      ++r.errors;
      ++i;
      continue;
    }
    ++r.pairs;
    if (code >= 0xF040 && code <= 0xF9FC) ++r.user_defined;
    i += 2;
  }
  return r;
}

struct EucReading {
  bool valid = true;
  std::int64_t pairs = 0;
  std::int64_t kana_rows = 0;  // pairs in row 1 (punctuation), 4 (hiragana) or 5 (katakana)
  std::int64_t halfwidth = 0;  // 0x8E and a half-width katakana byte
  // A kanji pair followed at once by a hiragana pair: a word's inflected ending, the commonest
  // shape of Japanese writing.
  std::int64_t okurigana = 0;
};

bool IsKanjiLead(unsigned char b) { return b >= 0xB0 && b <= 0xF4; }  // rows 16 to 84

// Whether every two-byte pair of a valid EUC-JP reading is a character of JIS X 0208. Asked
// only where it decides, so the table is built only for such a text.
bool AllPairsDefined(Bytes text) {
  const auto& codes = EucJpPairCodes();
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = text[i];
    if (b < 0x80) {
      ++i;
    } else if (b == 0x8E || b == 0x8F) {
      i += b == 0x8E ? 2 : 3;
    } else {
      if (i + 1 < text.size() && !codes.test(b * 256u + text[i + 1])) return false;
      i += 2;
    }
  }
  return true;
}

EucReading ReadEuc(Bytes text) {
  EucReading r;
  std::size_t i = 0;
  bool after_kanji = false;
  const auto high = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
  while (i < text.size()) {
    const unsigned char b = text[i];
    std::size_t length = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b == 0x8E || high(b)) {
      length = 2;
    } else if (b == 0x8F) {
      length = 3;
    } else {
      r.valid = false;
      return r;
    }
    if (i + length > text.size()) length = text.size() - i;  // cut by the end of the prefix
    for (std::size_t k = 1; k < length; ++k) {
      const bool ok = b == 0x8E ? text[i + k] >= 0xA1 && text[i + k] <= 0xDF : high(text[i + k]);
      if (!ok) {
        r.valid = false;
        return r;
      }
    }
    bool kanji = false;
    if (b == 0x8E) {
      ++r.halfwidth;
    } else if (length == 2) {
      ++r.pairs;
      if (b == 0xA1 || b == 0xA4 || b == 0xA5) ++r.kana_rows;
      kanji = IsKanjiLead(b);
      if (after_kanji && b == 0xA4) ++r.okurigana;
    }
    after_kanji = kanji;
    i += length == 0 ? 1 : length;
  }
  return r;
}

}  // namespace

TextEncoding DetectEncoding(std::string_view prefix) {
  if (StartsWith(prefix, "\xEF\xBB\xBF")) return {Encoding::Utf8, true};
  if (StartsWith(prefix, "\xFF\xFE")) return {Encoding::Utf16Le, true};
  if (StartsWith(prefix, "\xFE\xFF")) return {Encoding::Utf16Be, true};

  const Bytes text(reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
  if (IsSevenBit(text))
    return HoldsJisEscape(prefix) ? TextEncoding{Encoding::Iso2022Jp, false} : kShiftJis;

  const SjisReading sjis = ReadSjis(text);
  // Code page 932's user-defined area holds no ordinary text: a reading that needs it is no
  // better than one with errors.
  const bool sjis_clean = sjis.errors == 0 && sjis.user_defined == 0;

  // Valid UTF-8 is rare by accident once a run of its non-ASCII bytes is read whole: Shift-JIS
  // half-width katakana would need exactly a lead byte and one continuation byte by turns.
  const Utf8Reading utf8 = ReadUtf8(text);
  if (utf8.valid && utf8.multibyte != 0 &&
      (utf8.long_ones != 0 || !sjis_clean || utf8.closed_runs != 0))
    return {Encoding::Utf8, false};

  const EucReading euc = ReadEuc(text);
  if (euc.valid && euc.pairs + euc.halfwidth != 0) {
    if (!sjis_clean) return {Encoding::EucJp, false};
    // Both read it. Japanese prose in EUC-JP is mostly kana and punctuation: rows 1, 4 and 5,
    // or half-width katakana after 0x8E. Half-width katakana in Shift-JIS pairs up into other
    // rows.
    const std::int64_t kana = euc.kana_rows + euc.halfwidth;
    if (kana != 0 && kana * 3 >= euc.pairs + euc.halfwidth) return {Encoding::EucJp, false};
    // Short kanji text with its hiragana endings (現在実行さ) uses the bytes of half-width
    // katakana alone; katakana read as EUC-JP pairs only by chance puts a hiragana pair (a
    // half-width comma and a kana) right after a kanji pair.
    if (euc.okurigana != 0 && AllPairsDefined(text)) return {Encoding::EucJp, false};
  }
  return kShiftJis;
}

namespace {

// Where the first byte of 0x80 or more lies; `size` when there is none. Eight bytes a step:
// the lead it skips may be gigabytes of ASCII.
std::size_t FirstHighByte(const char* p, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (i < size && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

}  // namespace

bool TellsNothing(std::string_view prefix) {
  // A Ctrl-Z in it ended the text: nothing after it is read.
  return prefix.size() >= kDetectPrefix &&
         FirstHighByte(prefix.data(), prefix.size()) == prefix.size() &&
         prefix.find('\x1A') == std::string_view::npos && DetectEncoding(prefix) == kShiftJis;
}

bool LaterEncoding::Feed(std::string_view bytes) {
  if (known_) return true;
  // The text ends at a Ctrl-Z: what lies beyond is never read as text.
  const void* z = std::memchr(bytes.data(), '\x1A', bytes.size());
  const bool ends = z != nullptr;
  if (ends)
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()));
  if (window_.empty()) bytes.remove_prefix(FirstHighByte(bytes.data(), bytes.size()));
  window_.append(bytes.substr(0, kDetectPrefix - window_.size()));
  if (ends || window_.size() == kDetectPrefix) {
    found_ = Found();
    known_ = true;
    window_ = std::string();
  }
  return known_;
}

TextEncoding LaterEncoding::Found() const {
  if (known_) return found_;
  return window_.empty() ? kShiftJis : DetectEncoding(window_);
}

}  // namespace kuvane::encoding
