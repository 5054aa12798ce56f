#pragma once

// Letter case and kana script unification, each in one direction.

#include <cstdint>

#include "convert/character_walk.h"

namespace kuvane {

// 0: every Latin letter (A-Z, Ａ-Ｚ and their lower-case forms) upper case; any other value:
// lower case. A letter keeps its width.
class CaseConversion : public CharacterConversion {
 public:
  explicit CaseConversion(std::int16_t case_mode);
};

// 0: full-width katakana ァ..ン to hiragana; any other value: hiragana to katakana. Half-width
// katakana, ヴ ヵ ヶ, ー and the iteration and voicing marks are left alone.
class KanaConversion : public CharacterConversion {
 public:
  explicit KanaConversion(std::int16_t kana_mode);
};

}  // namespace kuvane
