#include "convert/case_conversion.h"

namespace kuvane {

CaseConversion::CaseConversion(std::int16_t case_mode) {
  const bool lower = case_mode != 0;
  for (unsigned k = 0; k < 26; ++k) {
    const auto upper_byte = static_cast<std::uint8_t>(0x41 + k);
    const auto lower_byte = static_cast<std::uint8_t>(0x61 + k);
    const auto upper_code = static_cast<SjisCode>(0x8260 + k);
    const auto lower_code = static_cast<SjisCode>(0x8281 + k);
    if (lower) {
      map_.MapByte(upper_byte, lower_byte);
      map_.MapCode(upper_code, lower_code);
    } else {
      map_.MapByte(lower_byte, upper_byte);
      map_.MapCode(lower_code, upper_code);
    }
  }
}

KanaConversion::KanaConversion(std::int16_t kana_mode) {
  if (kana_mode != 0) {
    for (SjisCode w = 0x829F; w <= 0x82F1; ++w) map_.MapCode(w, ToKatakana(w));
  } else {
    for (SjisCode w = 0x8340; w <= 0x8393; ++w) map_.MapCode(w, ToHiragana(w));
  }
}

}  // namespace kuvane
