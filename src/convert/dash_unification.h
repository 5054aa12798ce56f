#pragma once

// Long-vowel marks and hyphens, each rule chosen on its own:
// - kHyphenAfterKana: a hyphen-like character (‐ 815D, ― 815C, － 817C, - 2D) directly after a
//   kana (hiragana, katakana, half-width katakana, ー and ｰ included) becomes ー, or ｰ when the
//   kana before it is half width;
// - kDashBetweenDigits: ー, ‐, ―, － or ｰ directly between two digits of one width becomes the
//   hyphen of that width (- or －);
// - kJoinLongVowels: a run of ー or ｰ (those that the first rule makes included) directly after
//   a kana becomes its first mark.
// Nothing else changes. Each character is judged after the one before it has been: in カ--ド
// the second hyphen follows the ー that the first became.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pass/transform.h"

namespace kuvane {

enum DashRule : std::uint8_t {
  kHyphenAfterKana = 1,
  kDashBetweenDigits = 2,
  kJoinLongVowels = 4,
};
inline constexpr std::uint8_t kDefaultDashRules = kHyphenAfterKana | kDashBetweenDigits;

class DashUnification final : public LineTransform {
 public:
  explicit DashUnification(std::uint8_t rules) : rules_(rules) {}

  void Chunk(std::string_view chunk, PassOutput& out) override;
  // Writes what waits for a next chunk as it stands: a dash after a digit, a lead byte.
  void Finish(PassOutput& out) override;
  // A CR or an LF is neither kana, mark nor digit, and a lead byte before either makes a
  // character that is none of them either, so the rules judge each dash beside a line end of
  // CR LF as beside a text-mode LF; no rule writes or drops a line end.
  RawText raw_text() const override { return RawText::Runs; }

  // What a character is to the rules.
  enum class Kind : std::uint8_t { Other, Kana, Mark, Digit };
  struct Class {
    Kind kind = Kind::Other;
    bool half = false;        // half width
    bool after_kana = false;  // a mark of a run that follows a kana
  };

 private:
  const std::uint8_t rules_;
  Class before_;        // the character before the next chunk (or the held bytes)
  std::string held_;    // bytes that wait for the next chunk to be judged
  std::string joined_;  // the held bytes followed by the next chunk
  std::string buffer_;
};

}  // namespace kuvane
