#pragma once

// The Shift-JIS (code page 932) character library of the conversions: the lead-byte rule, the
// character classes, and the fixed mappings between single-byte characters (ASCII, half-width
// katakana) and their full-width forms, between katakana and hiragana.
//
// The row tables below are the reference data. Every lookup answers from flat tables that are
// computed from those rows at compile time, so it costs one index per character while giving
// exactly the result of scanning the rows in order (first match wins).

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/shift_jis.h"

namespace kuvane {

// A single-byte character's byte value, or lead byte * 256 + trail byte.
using SjisCode = std::uint16_t;

constexpr std::uint8_t LeadOf(SjisCode code) { return static_cast<std::uint8_t>(code >> 8); }
constexpr std::uint8_t TrailOf(SjisCode code) { return static_cast<std::uint8_t>(code & 0xFF); }

struct CodeRange {
  SjisCode first;
  SjisCode last;
  constexpr bool Contains(SjisCode code) const { return code >= first && code <= last; }
};

// The character classes the conversions work on.
inline constexpr ByteRange kAsciiDigits = {0x30, 0x39};
inline constexpr ByteRange kAsciiUpper = {0x41, 0x5A};
inline constexpr ByteRange kAsciiLower = {0x61, 0x7A};
inline constexpr unsigned kLettersInAlphabet = 26;
inline constexpr std::array<ByteRange, 4> kAsciiPunctuation = {
    {{0x21, 0x2F}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, 0x7E}}};
inline constexpr ByteRange kKanaPunctuation = {0xA1, 0xA5};  // ｡ ｢ ｣ ､ ･
// ｦ..ﾝ; the marks ﾞ ﾟ follow.
inline constexpr ByteRange kHalfWidthKatakana = {0xA6, 0xDD};
inline constexpr std::uint8_t kVoicedMark = 0xDE;         // ﾞ
inline constexpr std::uint8_t kSemiVoicedMark = 0xDF;     // ﾟ
inline constexpr std::uint8_t kHalfLongVowelMark = 0xB0;  // ｰ

inline constexpr CodeRange kFullWidthSymbols = {0x8141, 0x81AC};  // 、..◯, 817F excepted
inline constexpr SjisCode kLongVowelMark = 0x815B;                // ー
inline constexpr CodeRange kFullWidthDigits = {0x824F, 0x8258};   // ０..９
inline constexpr CodeRange kFullWidthUpper = {0x8260, 0x8279};    // Ａ..Ｚ
inline constexpr CodeRange kFullWidthLower = {0x8281, 0x829A};    // ａ..ｚ
inline constexpr CodeRange kHiragana = {0x829F, 0x82F1};          // ぁ..ん
// ァ..ン, the katakana that have a hiragana; ヴ ヵ ヶ follow up to 8396.
inline constexpr CodeRange kKatakanaWithHiragana = {0x8340, 0x8393};
inline constexpr SjisCode kLastKatakana = 0x8396;  // ヶ
// No character: the katakana block skips it, and so does the full-width symbol block.
inline constexpr SjisCode kKatakanaGap = 0x837F;
inline constexpr SjisCode kSymbolGap = 0x817F;

// Full-width forms of the bytes 0x20..0x7E, indexed by byte - 0x20.
inline constexpr std::array<SjisCode, 95> AsciiWidthTable = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // space ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0 .. 7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A .. G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H .. O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P .. W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ \ ] ^ _
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a .. g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h .. o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p .. w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,          // x y z { | } ~
};

// One half-width byte and the full-width codes first .. first + span - 1 that narrow to it (a
// span covers the voiced and semi-voiced kana that follow their base kana).
struct KanaWidthRow {
  std::uint8_t half;
  std::uint8_t span;
  SjisCode first;
};

namespace detail {

// One row per base katakana, in code order from ァ to ヶ.
inline constexpr std::array<KanaWidthRow, 60> kKatakanaRows = {{
    {0xA7, 1, 0x8340}, {0xB1, 1, 0x8341}, {0xA8, 1, 0x8342}, {0xB2, 1, 0x8343},  // ァアィイ
    {0xA9, 1, 0x8344}, {0xB3, 1, 0x8345}, {0xAA, 1, 0x8346}, {0xB4, 1, 0x8347},  // ゥウェエ
    {0xAB, 1, 0x8348}, {0xB5, 1, 0x8349}, {0xB6, 2, 0x834A}, {0xB7, 2, 0x834C},  // ォオカキ
    {0xB8, 2, 0x834E}, {0xB9, 2, 0x8350}, {0xBA, 2, 0x8352}, {0xBB, 2, 0x8354},  // クケコサ
    {0xBC, 2, 0x8356}, {0xBD, 2, 0x8358}, {0xBE, 2, 0x835A}, {0xBF, 2, 0x835C},  // シスセソ
    {0xC0, 2, 0x835E}, {0xC1, 2, 0x8360}, {0xAF, 1, 0x8362}, {0xC2, 2, 0x8363},  // タチッツ
    {0xC3, 2, 0x8365}, {0xC4, 2, 0x8367}, {0xC5, 1, 0x8369}, {0xC6, 1, 0x836A},  // テトナニ
    {0xC7, 1, 0x836B}, {0xC8, 1, 0x836C}, {0xC9, 1, 0x836D}, {0xCA, 3, 0x836E},  // ヌネノハ
    {0xCB, 3, 0x8371}, {0xCC, 3, 0x8374}, {0xCD, 3, 0x8377}, {0xCE, 3, 0x837A},  // ヒフヘホ
    {0xCF, 1, 0x837D}, {0xD0, 1, 0x837E}, {0xD1, 1, 0x8380}, {0xD2, 1, 0x8381},  // マミムメ
    {0xD3, 1, 0x8382}, {0xAC, 1, 0x8383}, {0xD4, 1, 0x8384}, {0xAD, 1, 0x8385},  // モャヤュ
    {0xD5, 1, 0x8386}, {0xAE, 1, 0x8387}, {0xD6, 1, 0x8388}, {0xD7, 1, 0x8389},  // ユョヨラ
    {0xD8, 1, 0x838A}, {0xD9, 1, 0x838B}, {0xDA, 1, 0x838C}, {0xDB, 1, 0x838D},  // リルレロ
    {0xDC, 2, 0x838E}, {0xB2, 1, 0x8390}, {0xB4, 1, 0x8391}, {0xA6, 1, 0x8392},  // ヮヰヱヲ
    {0xDD, 1, 0x8393}, {0xB3, 1, 0x8394}, {0xB6, 1, 0x8395}, {0xB9, 1, 0x8396},  // ンヴヵヶ
}};

// The full-width space, then 。「」、・ー゛゜.
inline constexpr std::array<KanaWidthRow, 9> kPunctuationRows = {{
    {0x20, 1, 0x8140},
    {0xA1, 1, 0x8142},
    {0xA2, 1, 0x8175},
    {0xA3, 1, 0x8176},
    {0xA4, 1, 0x8141},
    {0xA5, 1, 0x8145},
    {0xB0, 1, 0x815B},
    {0xDE, 1, 0x814A},
    {0xDF, 1, 0x814B},
}};

// The katakana ァ..ン sit 0xA1 above their hiragana below 837F and 0xA2 above from 8380 on
// (837F is no character).
inline constexpr SjisCode kKatakanaAboveHiragana = 0xA1;
constexpr SjisCode KatakanaToHiragana(SjisCode c) {
  return static_cast<SjisCode>(c < kKatakanaGap ? c - kKatakanaAboveHiragana
                                                : c - kKatakanaAboveHiragana - 1);
}

constexpr std::array<KanaWidthRow, 126> BuildKanaWidthTable() {
  std::array<KanaWidthRow, 126> rows{};
  std::size_t n = 0;
  for (const KanaWidthRow& row : kKatakanaRows) rows[n++] = row;
  // The hiragana ぁ..ん repeat the first 57 katakana rows (ァ..ン) with their own codes.
  for (std::size_t i = 0; i < 57; ++i) {
    const KanaWidthRow& row = kKatakanaRows[i];
    rows[n++] = {row.half, row.span, KatakanaToHiragana(row.first)};
  }
  for (const KanaWidthRow& row : kPunctuationRows) rows[n++] = row;
  return rows;
}

}  // namespace detail

inline constexpr std::array<KanaWidthRow, 126> KanaWidthTable = detail::BuildKanaWidthTable();

// The kana that half-width katakana write with ﾞ (voiced) or ﾟ (semi-voiced): each is its base
// kana's code + 1 or + 2.
inline constexpr std::array<SjisCode, 20> VoicedHiragana = {
    0x82AA, 0x82AC, 0x82AE, 0x82B0, 0x82B2, 0x82B4, 0x82B6, 0x82B8, 0x82BA, 0x82BC,
    0x82BE, 0x82C0, 0x82C3, 0x82C5, 0x82C7, 0x82CE, 0x82D1, 0x82D4, 0x82D7, 0x82DA,
};
inline constexpr std::array<SjisCode, 5> SemiVoicedHiragana = {0x82CF, 0x82D2, 0x82D5, 0x82D8,
                                                               0x82DB};
inline constexpr std::array<SjisCode, 20> VoicedKatakana = {
    0x834B, 0x834D, 0x834F, 0x8351, 0x8353, 0x8355, 0x8357, 0x8359, 0x835B, 0x835D,
    0x835F, 0x8361, 0x8364, 0x8366, 0x8368, 0x836F, 0x8372, 0x8375, 0x8378, 0x837B,
};
inline constexpr std::array<SjisCode, 5> SemiVoicedKatakana = {0x8370, 0x8373, 0x8376, 0x8379,
                                                               0x837C};

namespace detail {

// Every code with a half-width form, and every voiced kana, has lead byte 0x81, 0x82 or 0x83;
// the flat tables cover exactly these three lead bytes.
inline constexpr std::uint8_t kFirstTableLead = 0x81;
inline constexpr std::size_t kTableLeads = 3;

constexpr bool InTableLeads(SjisCode code) {
  return LeadOf(code) >= kFirstTableLead && LeadOf(code) < kFirstTableLead + kTableLeads;
}
constexpr std::size_t TableIndex(SjisCode code) {
  return static_cast<std::size_t>(code - kFirstTableLead * 256);
}

// The row scans themselves; only the compile-time table builders call them.
constexpr SjisCode ScanFullWidth(SjisCode c) {
  if (c >= 0x20 && c <= 0x7E) return AsciiWidthTable[c - 0x20];
  if (c == 0xDC) return 0x838F;  // ﾜ widens to ワ, not to ヮ whose row comes first
  if (c >= 0xA1 && c <= 0xDF) {
    for (const KanaWidthRow& row : KanaWidthTable) {
      if (row.half == c) return row.first;
    }
  }
  return c;
}

constexpr SjisCode ScanHalfWidth(SjisCode c) {
  for (std::size_t i = 0; i < AsciiWidthTable.size(); ++i) {
    if (AsciiWidthTable[i] == c) return static_cast<SjisCode>(0x20 + i);
  }
  if (c > kLastKatakana) return c;
  for (const KanaWidthRow& row : KanaWidthTable) {
    if (c == row.first ||
        (LeadOf(c) == LeadOf(row.first) && c > row.first && c - row.first < row.span)) {
      return row.half;
    }
  }
  return c;
}

constexpr std::array<SjisCode, 256> BuildFullWidthOfByte() {
  std::array<SjisCode, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = ScanFullWidth(static_cast<SjisCode>(b));
  return table;
}

// The half-width byte of each code under the three lead bytes, 0 for none.
constexpr std::array<std::uint8_t, kTableLeads * 256> BuildHalfWidthOfCode() {
  std::array<std::uint8_t, kTableLeads * 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto code = static_cast<SjisCode>(kFirstTableLead * 256 + i);
    const SjisCode half = ScanHalfWidth(code);
    table[i] = half == code ? 0 : static_cast<std::uint8_t>(half);
  }
  return table;
}

inline constexpr std::uint8_t kVoicedHiraganaBit = 1;
inline constexpr std::uint8_t kSemiVoicedHiraganaBit = 2;
inline constexpr std::uint8_t kVoicedKatakanaBit = 4;
inline constexpr std::uint8_t kSemiVoicedKatakanaBit = 8;

constexpr std::array<std::uint8_t, kTableLeads * 256> BuildVoicingBits() {
  std::array<std::uint8_t, kTableLeads * 256> bits{};
  for (SjisCode c : VoicedHiragana) bits[TableIndex(c)] |= kVoicedHiraganaBit;
  for (SjisCode c : SemiVoicedHiragana) bits[TableIndex(c)] |= kSemiVoicedHiraganaBit;
  for (SjisCode c : VoicedKatakana) bits[TableIndex(c)] |= kVoicedKatakanaBit;
  for (SjisCode c : SemiVoicedKatakana) bits[TableIndex(c)] |= kSemiVoicedKatakanaBit;
  return bits;
}

inline constexpr std::array<SjisCode, 256> kFullWidthOfByte = BuildFullWidthOfByte();
inline constexpr std::array<std::uint8_t, kTableLeads* 256> kHalfWidthOfCode =
    BuildHalfWidthOfCode();
inline constexpr std::array<std::uint8_t, kTableLeads* 256> kVoicingBits = BuildVoicingBits();

constexpr bool HasVoicingBit(SjisCode code, std::uint8_t bit) {
  return InTableLeads(code) && (kVoicingBits[TableIndex(code)] & bit) != 0;
}

}  // namespace detail

// The full-width counterpart of a single-byte code, or the code unchanged.
constexpr SjisCode ToFullWidth(SjisCode c) { return c < 256 ? detail::kFullWidthOfByte[c] : c; }

// The single-byte counterpart of a double-byte code, voicing dropped (ガ gives ｶ), or the code
// unchanged.
constexpr SjisCode ToHalfWidth(SjisCode c) {
  if (!detail::InTableLeads(c)) return c;
  const std::uint8_t half = detail::kHalfWidthOfCode[detail::TableIndex(c)];
  return half == 0 ? c : half;
}

// The hiragana of a katakana ァ..ン, or the code unchanged (ヴ ヵ ヶ have none).
constexpr SjisCode ToHiragana(SjisCode c) {
  if (!kKatakanaWithHiragana.Contains(c) || c == kKatakanaGap) return c;
  return detail::KatakanaToHiragana(c);
}

// The katakana of a hiragana ぁ..ん, or the code unchanged.
constexpr SjisCode ToKatakana(SjisCode c) {
  if (!kHiragana.Contains(c)) return c;
  const auto k = static_cast<SjisCode>(c + detail::kKatakanaAboveHiragana);
  return k >= kKatakanaGap ? static_cast<SjisCode>(k + 1) : k;
}

// 8141..81AC except 817F, which is no character; the full-width space 8140 is no symbol.
constexpr bool IsFullWidthSymbol(SjisCode c) {
  return kFullWidthSymbols.Contains(c) && c != kSymbolGap;
}

constexpr bool IsVoicedHiragana(SjisCode c) {
  return detail::HasVoicingBit(c, detail::kVoicedHiraganaBit);
}
constexpr bool IsSemiVoicedHiragana(SjisCode c) {
  return detail::HasVoicingBit(c, detail::kSemiVoicedHiraganaBit);
}
constexpr bool IsVoicedKatakana(SjisCode c) {
  return detail::HasVoicingBit(c, detail::kVoicedKatakanaBit);
}
constexpr bool IsSemiVoicedKatakana(SjisCode c) {
  return detail::HasVoicingBit(c, detail::kSemiVoicedKatakanaBit);
}

// Properties the lookups rely on, proved once at compile time.
namespace detail {

constexpr bool EveryVoicedKanaFollowsItsBase() {
  for (SjisCode c : VoicedKatakana) {
    if (ToHalfWidth(c) != ToHalfWidth(static_cast<SjisCode>(c - 1))) return false;
  }
  for (SjisCode c : SemiVoicedKatakana) {
    if (ToHalfWidth(c) != ToHalfWidth(static_cast<SjisCode>(c - 2))) return false;
  }
  for (SjisCode c : VoicedHiragana) {
    if (ToKatakana(c) == c || !IsVoicedKatakana(ToKatakana(c))) return false;
  }
  for (SjisCode c : SemiVoicedHiragana) {
    if (ToKatakana(c) == c || !IsSemiVoicedKatakana(ToKatakana(c))) return false;
  }
  return true;
}

constexpr bool AsciiWidthTableIsOneToOne() {
  for (std::size_t i = 0; i < AsciiWidthTable.size(); ++i) {
    if (!InTableLeads(AsciiWidthTable[i])) return false;
    for (std::size_t j = i + 1; j < AsciiWidthTable.size(); ++j) {
      if (AsciiWidthTable[i] == AsciiWidthTable[j]) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::AsciiWidthTableIsOneToOne(),
              "narrowing must give back the byte each full-width form came from");
static_assert(detail::EveryVoicedKanaFollowsItsBase(),
              "a voiced kana narrows to its base kana's byte");
static_assert(KanaWidthTable[116].first == 0x82F1 && KanaWidthTable[117].first == 0x8140,
              "the hiragana rows end with ん before the punctuation rows");
static_assert(ToFullWidth(0xDC) == 0x838F && ToFullWidth(0xB2) == 0x8343 &&
                  ToFullWidth(0xB3) == 0x8345 && ToHalfWidth(0x8390) == 0xB2 &&
                  ToHalfWidth(0x8394) == 0xB3 && ToHalfWidth(0x838F) == 0xDC,
              "first-match results of the kana rows");
static_assert(ToKatakana(0x82DE) == 0x8380 && ToHiragana(0x8380) == 0x82DE,
              "the katakana block skips 837F");

}  // namespace kuvane
