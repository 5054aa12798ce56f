/*
 * Turns a mode number into a finished CharacterMap for the CharacterConversion base, so the mode
 * is read only during construction, and characters already in the target form get no rule and stay
 * as they are.
 */
#include "convert/case_conversion.h"

namespace kuvane {

namespace {

CharacterMap CaseMap(std::int16_t case_mode) {
  CharacterMap map;
  const bool lower = case_mode != 0;
  // One offset pairs the two cases in both widths: k = 2 with mode 0 maps c to C.
  for (unsigned k = 0; k < kLettersInAlphabet; ++k) {
    const auto upper_byte = static_cast<std::uint8_t>(kAsciiUpper.first + k);
    const auto lower_byte = static_cast<std::uint8_t>(kAsciiLower.first + k);
    const auto upper_code = static_cast<SjisCode>(kFullWidthUpper.first + k);
    const auto lower_code = static_cast<SjisCode>(kFullWidthLower.first + k);
    if (lower) {
      map.MapByte(upper_byte, lower_byte);
      map.MapCode(upper_code, lower_code);
    } else {
      map.MapByte(lower_byte, upper_byte);
      map.MapCode(lower_code, upper_code);
    }
  }
  return map;
}

CharacterMap KanaMap(std::int16_t kana_mode) {
  CharacterMap map;
  if (kana_mode != 0) {
    for (SjisCode w = kHiragana.first; w <= kHiragana.last; ++w) map.MapCode(w, ToKatakana(w));
  } else {
    // Katakana outside this range get no rule, so the map returns them unchanged.
    for (SjisCode w = kKatakanaWithHiragana.first; w <= kKatakanaWithHiragana.last; ++w) {
      map.MapCode(w, ToHiragana(w));
    }
  }
  return map;
}

}  // namespace

CaseConversion::CaseConversion(std::int16_t case_mode) : CharacterConversion(CaseMap(case_mode)) {}

KanaConversion::KanaConversion(std::int16_t kana_mode) : CharacterConversion(KanaMap(kana_mode)) {}

}  // namespace kuvane
