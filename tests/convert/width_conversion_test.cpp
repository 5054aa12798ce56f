// The width conversion's rules, as tables of input and output bytes.

#include <gtest/gtest.h>

#include <string>

#include "conversion_cases.h"

namespace kuvane {
namespace {

using testing::Convert;
using testing::ExpectCases;
using testing::Hex;
using testing::kTrailLookalikes;
using testing::kUntouchedBytes;
using testing::S;
using testing::Width;

TEST(WidthConversion, HiraganaNarrowing) {
  // がっこう, ぱ, ゐゑをゎわ, ぁ
  const std::string gakkou = S({0x82AA, 0x82C1, 0x82B1, 0x82A4});
  const std::string rest = S({0x82CF, 0x82EE, 0x82EF, 0x82F0, 0x82EC, 0x82ED, 0x829F});
  ExpectCases(Width(1, 0, 0, 0, 0),
              {{"marks written", gakkou + rest,
                S({0xB6, 0xDE, 0xAF, 0xBA, 0xB3, 0xCA, 0xDF, 0xB2, 0xB4, 0xA6, 0xDC, 0xDC, 0xA7})},
               {"katakana untouched", S({0x834B, 0x8370}), S({0x834B, 0x8370})}});
  ExpectCases(Width(2, 0, 0, 0, 0),
              {{"marks dropped", gakkou + S({0x82CF}), S({0xB6, 0xAF, 0xBA, 0xB3, 0xCA})}});
}

TEST(WidthConversion, KatakanaWidening) {
  ExpectCases(Width(0, 1, 0, 0, 0),
              {
                  {"ｶﾞ ﾊﾟ join", S({0xB6, 0xDE, 0xCA, 0xDF}), S({0x834B, 0x8370})},
                  {"ｳﾞ does not join", S({0xB3, 0xDE}), S({0x8345, 0xDE})},
                  {"ｶﾟ does not join", S({0xB6, 0xDF}), S({0x834A, 0xDF})},
                  {"lone marks stay", S({0xDE, 'a', 0xDF}), S({0xDE, 'a', 0xDF})},
                  {"ﾜ ｲ ｦ ｰ ﾝ", S({0xDC, 0xB2, 0xA6, 0xB0, 0xDD}),
                   S({0x838F, 0x8343, 0x8392, 0x815B, 0x8393})},
                  {"mark at the end of the chunk", S({0xCA, 0xDF, '\n'}), S({0x8370, '\n'})},
                  {"kana punctuation is another group", S({0xA1, 0xA5}), S({0xA1, 0xA5})},
              });
}

TEST(WidthConversion, KatakanaNarrowing) {
  // パ ガ ヴ ヵ ヶ ー ヰ ヮ ワ ア
  const std::string in =
      S({0x8370, 0x834B, 0x8394, 0x8395, 0x8396, 0x815B, 0x8390, 0x838E, 0x838F, 0x8341});
  ExpectCases(Width(0, 2, 0, 0, 0),
              {{"marks written", in,
                S({0xCA, 0xDF, 0xB6, 0xDE, 0x8394, 0x8395, 0x8396, 0xB0, 0xB2, 0xDC, 0xDC, 0xB1})},
               {"hiragana untouched", S({0x82AA}), S({0x82AA})}});
  ExpectCases(Width(0, 3, 0, 0, 0),
              {{"marks dropped", in,
                S({0xCA, 0xB6, 0x8394, 0x8395, 0x8396, 0xB0, 0xB2, 0xDC, 0xDC, 0xB1})}});
}

TEST(WidthConversion, LettersDigitsAndSymbols) {
  ExpectCases(Width(0, 0, 1, 1, 0), {{"A1b widened", "A1b", S({0x8260, 0x8250, 0x8282})},
                                     {"symbols untouched", "!,", "!,"}});
  ExpectCases(Width(0, 0, 2, 2, 0), {{"Ａ１ｂ narrowed", S({0x8260, 0x8250, 0x8282}), "A1b"}});
  ExpectCases(Width(0, 0, 0, 0, 1),
              {
                  {"quotes, backslash, tilde", "\"'`\\~@",
                   S({0x8168, 0x8166, 0x8165, 0x818F, 0x8150, 0x8197})},
                  {"kana punctuation", S({0xA1, 0xA2, 0xA3, 0xA4, 0xA5}),
                   S({0x8142, 0x8175, 0x8176, 0x8141, 0x8145})},
                  {"comma after ん", S({0x82F1, ','}), S({0x82F1, 0x8143})},
                  {"ｰ and spaces stay", S({0xB0, ' ', 0x8140}), S({0xB0, ' ', 0x8140})},
              });
  ExpectCases(
      Width(0, 0, 0, 0, 2),
      {
          {"「」゛＠ narrowed", S({0x8175, 0x8176, 0x814A, 0x8197}), S({0xA2, 0xA3, 0xDE, '@'})},
          {"ー, “ ｀ ＼ ～ and 〒 stay", S({0x815B, 0x8167, 0x814D, 0x815F, 0x8160, 0x81A7}),
           S({0x815B, 0x8167, 0x814D, 0x815F, 0x8160, 0x81A7})},
          {"‘ ’ ” ￥ ￣", S({0x8165, 0x8166, 0x8168, 0x818F, 0x8150}), "`'\"\\~"},
      });
}

// Every letter and digit, so that a range that ends one short fails at its last character.
TEST(WidthConversion, EveryLetterAndDigitBothWays) {
  std::string half;
  std::string full;
  for (unsigned k = 0; k < 10; ++k) {
    half += static_cast<char>('0' + k);
    full += S({0x824F + k});
  }
  for (unsigned k = 0; k < 26; ++k) {
    half += {static_cast<char>('A' + k), static_cast<char>('a' + k)};
    full += S({0x8260 + k, 0x8281 + k});
  }
  ExpectCases(Width(0, 0, 1, 1, 0), {{"widened", half, full}});
  ExpectCases(Width(0, 0, 2, 2, 0), {{"narrowed", full, half}});
}

TEST(WidthConversion, LeavesWhatNoSelectedGroupCovers) {
  const std::string text = kTrailLookalikes + kUntouchedBytes + S({0x8140, ' ', '\n'});
  for (const auto& make : {Width(0, 1, 1, 1, 1), Width(1, 0, 0, 0, 0), Width(0, 0, 0, 0, 0)}) {
    auto transform = make();
    EXPECT_EQ(Hex(Convert(*transform, {text})), Hex(text));
  }
  // Options outside a group's range convert nothing in that group.
  const std::string all = S({0x82A0, 0xB1, 0x8341, 'a', 0x8281, '1', 0x8250, '!', 0x8149});
  for (const auto& make : {Width(3, 4, 3, 3, 3), Width(-1, -1, -1, -1, -1)}) {
    auto transform = make();
    EXPECT_EQ(Hex(Convert(*transform, {all})), Hex(all));
  }
}

}  // namespace
}  // namespace kuvane
