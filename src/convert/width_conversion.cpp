#include "convert/width_conversion.h"

#include <string>

namespace kuvane {

namespace {

constexpr SjisCode kLongVowelMark = 0x815B;  // ー
constexpr std::uint8_t kHalfLongVowelMark = 0xB0;
constexpr char kVoicedMark = '\xDE';
constexpr char kSemiVoicedMark = '\xDF';

bool IsAsciiPunctuation(unsigned c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// The half-width byte of `code`, followed by the mark its voicing needs when `marks` is set.
std::string Narrowed(SjisCode code, bool voiced, bool semi_voiced, bool marks) {
  std::string out(1, static_cast<char>(ToHalfWidth(code)));
  if (marks && voiced) out.push_back(kVoicedMark);
  if (marks && semi_voiced) out.push_back(kSemiVoicedMark);
  return out;
}

void MapHiragana(CharacterMap& map, bool marks) {
  for (SjisCode w = 0x829F; w <= 0x82F1; ++w) {
    if (ToHalfWidth(w) == w) continue;
    map.MapCode(w, Narrowed(w, IsVoicedHiragana(w), IsSemiVoicedHiragana(w), marks));
  }
}

void MapKatakanaNarrowing(CharacterMap& map, bool marks) {
  map.MapCode(kLongVowelMark, kHalfLongVowelMark);
  for (SjisCode w = 0x8340; w <= 0x8393; ++w) {
    if (ToHalfWidth(w) == w) continue;  // 837F
    map.MapCode(w, Narrowed(w, IsVoicedKatakana(w), IsSemiVoicedKatakana(w), marks));
  }
}

}  // namespace

WidthConversion::WidthConversion(const WidthGroupOptions& options) {
  // The rules are entered in the order in which the groups are tried; the groups' ranges do not
  // overlap, so the order only matters where a future group would.
  if (options.hiragana == 1) MapHiragana(map_, true);
  if (options.hiragana == 2) MapHiragana(map_, false);

  if (options.katakana == 1) {
    // ｦ..ﾝ (with ｰ); the marks ﾞ ﾟ are never widened on their own.
    for (unsigned c = 0xA6; c <= 0xDD; ++c) {
      const SjisCode r = ToFullWidth(static_cast<SjisCode>(c));
      map_.MapKanaWidening(static_cast<std::uint8_t>(c), r,
                           IsVoicedKatakana(static_cast<SjisCode>(r + 1)),
                           IsSemiVoicedKatakana(static_cast<SjisCode>(r + 2)));
    }
  }
  if (options.katakana == 2) MapKatakanaNarrowing(map_, true);
  if (options.katakana == 3) MapKatakanaNarrowing(map_, false);

  if (options.alpha == 1) {
    for (unsigned k = 0; k < 26; ++k) {
      map_.MapByte(static_cast<std::uint8_t>(0x41 + k), static_cast<SjisCode>(0x8260 + k));
      map_.MapByte(static_cast<std::uint8_t>(0x61 + k), static_cast<SjisCode>(0x8281 + k));
    }
  }
  if (options.alpha == 2) {
    for (unsigned k = 0; k < 26; ++k) {
      map_.MapCode(static_cast<SjisCode>(0x8260 + k), static_cast<SjisCode>(0x41 + k));
      map_.MapCode(static_cast<SjisCode>(0x8281 + k), static_cast<SjisCode>(0x61 + k));
    }
  }

  if (options.digit == 1) {
    for (unsigned c = 0x30; c <= 0x39; ++c) {
      map_.MapByte(static_cast<std::uint8_t>(c), ToFullWidth(static_cast<SjisCode>(c)));
    }
  }
  if (options.digit == 2) {
    for (SjisCode w = 0x824F; w <= 0x8258; ++w) map_.MapCode(w, ToHalfWidth(w));
  }

  if (options.other == 1) {
    for (unsigned c = 0x21; c <= 0xA5; ++c) {
      if (IsAsciiPunctuation(c) || c >= 0xA1) {
        map_.MapByte(static_cast<std::uint8_t>(c), ToFullWidth(static_cast<SjisCode>(c)));
      }
    }
  }
  if (options.other == 2) {
    // ー narrows only with the katakana.
    for (SjisCode w = 0x8141; w <= 0x81AC; ++w) {
      if (IsFullWidthSymbol(w) && w != kLongVowelMark) map_.MapCode(w, ToHalfWidth(w));
    }
  }
}

}  // namespace kuvane
