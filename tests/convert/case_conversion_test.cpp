// The letter case and kana conversions, as tables of input and output bytes.

#include <gtest/gtest.h>

#include <string>

#include "conversion_cases.h"

namespace kuvane {
namespace {

using testing::ExpectCases;
using testing::Kana;
using testing::kTrailLookalikes;
using testing::Letters;
using testing::S;

TEST(CaseConversion, UnifiesLettersInTheirOwnWidth) {
  const std::string mixed = S({0x8260, 0x8282, 'c', 0x8263, 'Z', 'a'});  // ＡｂcＤZa
  const std::string others = kTrailLookalikes + S({0x839F, 0x8470, 0x8140, '1', 0x8250});
  ExpectCases(Letters(0), {{"upper", mixed, S({0x8260, 0x8261, 'C', 0x8263, 'Z', 'A'})},
                           {"others stay", others, others}});
  ExpectCases(Letters(1), {{"lower", mixed, S({0x8281, 0x8282, 'c', 0x8284, 'z', 'a'})},
                           {"others stay", others, others}});
  ExpectCases(Letters(7), {{"any other value is lower", "AbC", "abc"}});
}

TEST(KanaConversion, ConvertsFullWidthKanaOnly) {
  // ー ヽ ヾ ゝ ゞ ゛ ゜ and half-width ｱ are not kana here.
  const std::string marks = S({0x815B, 0x8152, 0x8153, 0x8154, 0x8155, 0x814A, 0x814B, 0xB1});
  ExpectCases(
      Kana(0),
      {{"アイヴ ヶ ム ヰヱヲヮ ン",
        S({0x8341, 0x8343, 0x8394, 0x8396, 0x8380, 0x8390, 0x8391, 0x8392, 0x838E, 0x8393}),
        S({0x82A0, 0x82A2, 0x8394, 0x8396, 0x82DE, 0x82EE, 0x82EF, 0x82F0, 0x82EC, 0x82F1})},
       {"hiragana and marks stay", S({0x82A0}) + marks, S({0x82A0}) + marks}});
  ExpectCases(Kana(1),
              {{"みむ ゐゑをゎ ぁ", S({0x82DD, 0x82DE, 0x82EE, 0x82EF, 0x82F0, 0x82EC, 0x829F}),
                S({0x837E, 0x8380, 0x8390, 0x8391, 0x8392, 0x838E, 0x8340})},
               {"katakana and marks stay", S({0x8341}) + marks, S({0x8341}) + marks}});
}

}  // namespace
}  // namespace kuvane
