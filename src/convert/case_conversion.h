#pragma once

// Letter case and kana script unification, each in one direction.

#include <cstdint>
#include <string_view>

#include "convert/character_walk.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

// 0: every Latin letter (A-Z, Ａ-Ｚ and their lower-case forms) upper case; any other value:
// lower case. A letter keeps its width.
class CaseConversion : public LineTransform {
 public:
  explicit CaseConversion(std::int16_t case_mode);
  void Chunk(std::string_view chunk, PassOutput& out) override { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) override { walk_.Finish(out); }

 private:
  CharacterMap map_;
  CharacterWalk walk_{map_};
};

// 0: full-width katakana ァ..ン to hiragana; any other value: hiragana to katakana. Half-width
// katakana, ヴ ヵ ヶ, ー and the iteration and voicing marks are left alone.
class KanaConversion : public LineTransform {
 public:
  explicit KanaConversion(std::int16_t kana_mode);
  void Chunk(std::string_view chunk, PassOutput& out) override { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) override { walk_.Finish(out); }

 private:
  CharacterMap map_;
  CharacterWalk walk_{map_};
};

}  // namespace kuvane
