// The per-chunk rules of the four character conversions, as tables of input and output bytes,
// and the carrying of a character across a chunk boundary.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "line_transform_runner.h"
#include "pass/transform.h"

namespace kuvane {
namespace {

using testing::Hex;
using testing::S;
using testing::StringSink;

// Feeds the chunks in order to one transform, so a character it holds back at the end of a chunk
// meets its second half in the next. The bytes are read while `out` is still alive, so all output
// has to have reached the sink by the end of Finish.
std::string Convert(LineTransform& transform, const std::vector<std::string>& chunks) {
  StringSink sink;
  PassOutput out(sink);
  for (const std::string& chunk : chunks) transform.Chunk(chunk, out);
  // Writes what the last chunk left waiting, a lone lead byte or a kana that might have taken a
  // mark; without it those bytes would be lacking from the result.
  transform.Finish(out);
  return sink.bytes;
}

// `in` and `out` are raw Shift_JIS bytes; `what` is printed when the case fails.
struct Example {
  const char* what;
  std::string in;
  std::string out;
};

using Factory = std::function<std::unique_ptr<LineTransform>()>;

// Each case as one chunk; the input of a case that must stay unchanged is its output.
void ExpectCases(const Factory& make, const std::vector<Example>& cases) {
  for (const Example& c : cases) {
    // A new transform for each case, so that nothing carried over from one case can reach the
    // next.
    auto transform = make();
    EXPECT_EQ(Hex(Convert(*transform, {c.in})), Hex(c.out)) << c.what;
  }
}

// 0 leaves a group alone. Hiragana: 1 narrows and writes the voicing marks, 2 narrows and drops
// them. Katakana: 1 widens, 2 narrows with marks, 3 narrows without. The other three: 1 widens, 2
// narrows. The lambda copies the options, since it is called after this function has returned.
Factory Width(std::int16_t hiragana, std::int16_t katakana, std::int16_t alpha, std::int16_t digit,
              std::int16_t other) {
  return [=] {
    return std::make_unique<WidthConversion>(
        WidthGroupOptions{hiragana, katakana, alpha, digit, other});
  };
}

// One option for each symbol group: 0 leaves it, 1 widens, 2 narrows, and other values convert
// nothing. The last one governs the long vowel mark alone.
Factory Symbols(std::array<std::int16_t, 7> options) {
  return [=] { return std::make_unique<SymbolConversion>(options); };
}

// Mode 0 makes upper case; 1, like any other value, makes lower case.
Factory Letters(std::int16_t mode) {
  return [=] { return std::make_unique<CaseConversion>(mode); };
}

// Mode 0 turns katakana into hiragana, 1 hiragana into katakana.
Factory Kana(std::int16_t mode) {
  return [=] { return std::make_unique<KanaConversion>(mode); };
}

// Characters whose trail byte looks like a letter, a digit or a symbol, a lead byte before a
// newline, and bytes no conversion touches (NUL, controls, 0x80, 0xA0, 0xFD-0xFF).
const std::string kTrailLookalikes =
    S({0x8341, 0x835C, 0x815F, 0x8360, 0x8250, 0x8941, 0xE040, 0x820A});
const std::string kUntouchedBytes = S({0x00, 0x01, 0x09, 0x0D, 0x7F, 0x80, 0xA0, 0xFD, 0xFF});

TEST(WidthConversion, HiraganaNarrowing) {
  // がっこう, ぱ, ゐゑをゎわ, ぁ
  const std::string gakkou = S({0x82AA, 0x82C1, 0x82B1, 0x82A4});
  // Narrowing loses distinctions: ゐ and ゑ become ｲ and ｴ (0xB2, 0xB4), and ゎ and わ both become ﾜ
  // (0xDC).
  const std::string rest = S({0x82CF, 0x82EE, 0x82EF, 0x82F0, 0x82EC, 0x82ED, 0x829F});
  ExpectCases(Width(1, 0, 0, 0, 0),
              {{"marks written", gakkou + rest,
                S({0xB6, 0xDE, 0xAF, 0xBA, 0xB3, 0xCA, 0xDF, 0xB2, 0xB4, 0xA6, 0xDC, 0xDC, 0xA7})},
               {"katakana untouched", S({0x834B, 0x8370}), S({0x834B, 0x8370})}});
  // が gives 0xB6 alone here, where option 1 gives 0xB6 0xDE.
  ExpectCases(Width(2, 0, 0, 0, 0),
              {{"marks dropped", gakkou + S({0x82CF}), S({0xB6, 0xAF, 0xBA, 0xB3, 0xCA})}});
}

TEST(WidthConversion, KatakanaWidening) {
  // A kana and a following mark join into one character where the rules have a pair: 0xB6 0xDE
  // becomes 0x834B. Otherwise the kana is widened alone and the mark stays half-width, even for
  // ｳﾞ, although ヴ (0x8394) exists in full width.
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
  // ヴ, ヵ and ヶ stay full-width, while ヰ and ヮ fall back to ｲ and ﾜ, so widening the result does
  // not restore the input.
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
  // The grave accent widens to ‘ (0x8165) here, whereas SymbolConversion widens it to ｀ (0x814D).
  // The kana punctuation 0xA1 to 0xA5 belongs to this group, but ｰ (0xB0) goes with katakana.
  ExpectCases(Width(0, 0, 0, 0, 1),
              {
                  {"quotes, backslash, tilde", "\"'`\\~@",
                   S({0x8168, 0x8166, 0x8165, 0x818F, 0x8150, 0x8197})},
                  {"kana punctuation", S({0xA1, 0xA2, 0xA3, 0xA4, 0xA5}),
                   S({0x8142, 0x8175, 0x8176, 0x8141, 0x8145})},
                  {"comma after ん", S({0x82F1, ','}), S({0x82F1, 0x8143})},
                  {"ｰ and spaces stay", S({0xB0, ' ', 0x8140}), S({0xB0, ' ', 0x8140})},
              });
  // Narrowing takes back the codes that widening writes: ‘ returns to the grave accent and ￥ to
  // the backslash. Look-alikes that widening does not produce, such as ｀ and ＼, stay.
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
  // Both strings are built in the same order, so each serves as the expected output of the other.
  // The digits run from 0x824F to 0x8258.
  for (unsigned k = 0; k < 10; ++k) {
    half += static_cast<char>('0' + k);
    full += S({0x824F + k});
  }
  // Capitals run from 0x8260 to 0x8279 and small letters from 0x8281 to 0x829A, so the two ranges
  // are not adjacent.
  for (unsigned k = 0; k < 26; ++k) {
    half += {static_cast<char>('A' + k), static_cast<char>('a' + k)};
    full += S({0x8260 + k, 0x8281 + k});
  }
  ExpectCases(Width(0, 0, 1, 1, 0), {{"widened", half, full}});
  ExpectCases(Width(0, 0, 2, 2, 0), {{"narrowed", full, half}});
}

TEST(WidthConversion, LeavesWhatNoSelectedGroupCovers) {
  const std::string text = kTrailLookalikes + kUntouchedBytes + S({0x8140, ' ', '\n'});
  // The text has full-width katakana and a full-width digit, which widening must leave. Its trail
  // bytes 0x41, 0x5C and 0x60 would be widened if they were taken for characters of their own.
  for (const auto& make : {Width(0, 1, 1, 1, 1), Width(1, 0, 0, 0, 0), Width(0, 0, 0, 0, 0)}) {
    auto transform = make();
    EXPECT_EQ(Hex(Convert(*transform, {text})), Hex(text));
  }
  // Options outside a group's range convert nothing in that group.
  const std::string all = S({0x82A0, 0xB1, 0x8341, 'a', 0x8281, '1', 0x8250, '!', 0x8149});
  // Katakana gets 4 because 3 is still a valid option there; for the other groups 3 is already out
  // of range.
  for (const auto& make : {Width(3, 4, 3, 3, 3), Width(-1, -1, -1, -1, -1)}) {
    auto transform = make();
    EXPECT_EQ(Hex(Convert(*transform, {all})), Hex(all));
  }
}

TEST(SymbolConversion, Groups) {
  ExpectCases(Symbols({2, 0, 0, 1, 0, 0, 0}),
              {{"「A」、(B)。", S({0x8175, 'A', 0x8176, 0x8141, '(', 'B', ')', 0x8142}),
                S({0x8175, 'A', 0x8176, 0xA4, 0x8169, 'B', 0x816A, 0xA1})}});
  ExpectCases(Symbols({0, 1, 0, 0, 0, 0, 0}),
              {{"grave accent to ｀", "`\"'", S({0x814D, 0x8168, 0x8166})}});
  ExpectCases(Symbols({0, 2, 0, 0, 0, 0, 0}),
              {{"｀ back, ‘ and “ stay", S({0x814D, 0x8165, 0x8167}), S({'`', 0x8165, 0x8167})}});
  ExpectCases(Symbols({0, 0, 0, 0, 0, 0, 2}), {{"ー narrowed", S({0x815B}), S({0xB0})}});
  ExpectCases(Symbols({0, 0, 0, 0, 0, 0, 1}), {{"ｰ widened", S({0xB0}), S({0x815B})}});
  ExpectCases(Symbols({1, 1, 1, 1, 1, 1, 0}),
              {{"ｰ and @ stay", S({0xB0, '@'}), S({0xB0, '@'})},
               {"comma after ん", S({0x82F1, ','}), S({0x82F1, 0x8143})},
               {"backslash and ?", "\\?", S({0x818F, 0x8148})}});
  // The escape \xA5 ends at the full stop, which is no hex digit, so ・ narrows to the single byte
  // 0xA5.
  ExpectCases(Symbols({2, 2, 2, 2, 2, 2, 0}),
              {{"ー and ＠ stay", S({0x815B, 0x8197}), S({0x815B, 0x8197})},
               {"￥ ＿ ｜ ・ ．", S({0x818F, 0x8151, 0x8162, 0x8145, 0x8144}), "\\_|\xA5."}});
}

// Every character each symbol group turns, by each group alone: widened, it takes the form the
// width conversion gives it (but for the command's own pairs); narrowed, it comes back; and no
// other group's characters move either way.
TEST(SymbolConversion, EachGroupTurnsItsOwnCharactersBothWaysAndNoOthers) {
  const std::string kMembers[7] = {"\xA4,.\xA1", "\"'`",         ";:\xA5", "<>(){}[]\xA2\xA3",
                                   "+-*/=",      "!#$%&^\\?|_~", "\xB0"};
  const std::map<char, std::string> kOwnPairs = {{'`', S({0x814D})}, {'\xB0', S({0x815B})}};
  std::string halves;
  for (unsigned b = 0x20; b <= 0xDF; ++b)
    if (b < 0x7F || b >= 0xA1) halves.push_back(static_cast<char>(b));
  const auto widened = [](char half) {
    auto width = Width(0, 0, 0, 0, 1)();
    return Convert(*width, {std::string(1, half)});
  };
  for (std::size_t g = 0; g < 7; ++g) {
    SCOPED_TRACE("group " + std::to_string(g + 1));
    std::array<std::int16_t, 7> widen{};
    std::array<std::int16_t, 7> narrow{};
    widen[g] = 1;
    narrow[g] = 2;
    for (const char half : halves) {
      SCOPED_TRACE(Hex(std::string(1, half)));
      const bool member = kMembers[g].find(half) != std::string::npos;
      auto widening = Symbols(widen)();
      const std::string wide = Convert(*widening, {std::string(1, half)});
      if (!member) {
        EXPECT_EQ(Hex(wide), Hex(std::string(1, half)));
        continue;
      }
      const auto own = kOwnPairs.find(half);
      EXPECT_EQ(Hex(wide), Hex(own != kOwnPairs.end() ? own->second : widened(half)));
      for (std::size_t other = 0; other < 7; ++other) {
        std::array<std::int16_t, 7> narrow_other{};
        narrow_other[other] = 2;
        auto narrowing = Symbols(narrow_other)();
        EXPECT_EQ(Hex(Convert(*narrowing, {wide})), Hex(other == g ? std::string(1, half) : wide))
            << "narrowed by group " << other + 1;
      }
    }
  }
}

TEST(SymbolConversion, LeavesWhatNoSelectedGroupCovers) {
  const std::string text = kTrailLookalikes + kUntouchedBytes + S({0x8140, ' ', '\n'});
  for (const auto& make : {Symbols({1, 1, 1, 1, 1, 1, 1}), Symbols({2, 2, 2, 2, 2, 2, 2}),
                           Symbols({0, 0, 0, 0, 0, 0, 0})}) {
    auto transform = make();
    EXPECT_EQ(Hex(Convert(*transform, {text})), Hex(text));
  }
  const std::string symbols = S(
      {',', 0x8143, '"', 0x8168, ';', 0x8147, '(', 0x8169, '+', 0x817B, '!', 0x8149, 0xB0, 0x815B});
  // The final parentheses call the factory at once. Every value lies outside 0 to 2, and each
  // symbol is present in both widths, so a conversion in either direction would show.
  auto out_of_range = Symbols({3, -1, 3, 4, 3, 9, 3})();
  EXPECT_EQ(Hex(Convert(*out_of_range, {symbols})), Hex(symbols));
}

TEST(CaseConversion, UnifiesLettersInTheirOwnWidth) {
  // The two widths shift by different amounts: 'c' to 'C' is 0x20 down, but ｂ to Ｂ is 0x8282 to
  // 0x8261, 0x21 down.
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
  // The distance between the two scripts changes at ム, since katakana trail bytes skip 0x7F: ア is
  // 0x8341 to 0x82A0, 0xA1 apart, but ム is 0x8380 to 0x82DE, 0xA2 apart. ヴ and ヶ stay as they are.
  ExpectCases(
      Kana(0),
      {{"アイヴ ヶ ム ヰヱヲヮ ン",
        S({0x8341, 0x8343, 0x8394, 0x8396, 0x8380, 0x8390, 0x8391, 0x8392, 0x838E, 0x8393}),
        S({0x82A0, 0x82A2, 0x8394, 0x8396, 0x82DE, 0x82EE, 0x82EF, 0x82F0, 0x82EC, 0x82F1})},
       {"hiragana and marks stay", S({0x82A0}) + marks, S({0x82A0}) + marks}});
  // み and む straddle the skipped trail byte: 0x82DD goes to 0x837E, but 0x82DE to 0x8380.
  ExpectCases(Kana(1),
              {{"みむ ゐゑをゎ ぁ", S({0x82DD, 0x82DE, 0x82EE, 0x82EF, 0x82F0, 0x82EC, 0x829F}),
                S({0x837E, 0x8380, 0x8390, 0x8391, 0x8392, 0x838E, 0x8340})},
               {"katakana and marks stay", S({0x8341}) + marks, S({0x8341}) + marks}});
}

// A character split by the chunk limit is judged whole.
TEST(CharacterWalk, CarriesACharacterAcrossChunks) {
  const std::string long_start(317, 'X');
  {
    auto lower = Letters(1)();
    // The 0x41 completes ア (0x8341); judged without the 0x83 it would be lowered like the B after
    // it. The literals are split because "\x41B" would be read as one longer hex escape.
    EXPECT_EQ(Convert(*lower, {long_start + "\x83",
                               "\x41"
                               "B\n"}),
              std::string(317, 'x') +
                  "\x83\x41"
                  "b\n");
  }
  {
    auto widen = Width(0, 1, 0, 0, 0)();
    // Each kana ends its chunk, so it has to wait until the next one shows whether a mark follows:
    // 0xB6 joins 0xDE, then 0xCA joins 0xDF.
    EXPECT_EQ(Hex(Convert(*widen, {S({'a', 0xB6}), S({0xDE, 0xCA}), S({0xDF})})),
              Hex(S({'a', 0x834B, 0x8370})));
    EXPECT_EQ(Hex(Convert(*Width(0, 1, 0, 0, 0)(), {S({0xB3}), S({0xDE})})),
              Hex(S({0x8345, 0xDE})));
  }
  // At the end of the input a lone lead byte is written as it stands, a waiting kana alone.
  EXPECT_EQ(Hex(Convert(*Letters(1)(), {"AB\x83"})), Hex("ab\x83"));
  EXPECT_EQ(Hex(Convert(*Width(0, 1, 0, 0, 0)(), {S({'a'}), S({0xB6})})), Hex(S({'a', 0x834A})));
  // An empty chunk between the halves must neither write out nor forget the waiting lead byte.
  EXPECT_EQ(Hex(Convert(*Kana(0)(), {"\x83", "", "\x41"})), Hex(S({0x82A0})));
}

// Wherever the chunk boundaries fall, the output is the same as for the undivided text.
TEST(CharacterWalk, OutputDoesNotDependOnChunkBoundaries) {
  // Few distinct bytes, many of them lead bytes, kana or marks, so that short random texts often
  // put a boundary inside a character or between a kana and its mark.
  const std::vector<std::uint8_t> palette = {'a',  'A',  ',',  '1',  ' ',  '\n', 0x00, 0x81,
                                             0x82, 0x83, 0x88, 0x41, 0x5C, 0x9F, 0xA1, 0xB0,
                                             0xB3, 0xB6, 0xCA, 0xDE, 0xDF, 0xE0, 0xFC, 0xFF};
  const std::vector<Factory> conversions = {Width(1, 1, 1, 1, 1),
                                            Width(2, 2, 2, 2, 2),
                                            Width(0, 3, 0, 0, 0),
                                            Symbols({1, 2, 1, 2, 1, 2, 1}),
                                            Letters(0),
                                            Letters(1),
                                            Kana(0),
                                            Kana(1)};
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
      text.push_back(static_cast<char>(palette[random() % palette.size()]));
    for (const Factory& make : conversions) {
      auto whole = make();
      // The expected text comes from the same conversion, so this checks independence of the
      // boundaries; whether the rules are right is left to the tables above.
      const std::string expected = Convert(*whole, {text});
      // Both ends are included, so the first chunk is empty at cut 0 and the later two at the last
      // cut.
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        // Halves the rest: for 5 bytes cut at 2 the second cut is 3, giving chunks of 2, 1 and 2.
        // With one byte left the middle chunk is empty, which tests carrying a character over it.
        const std::size_t cut2 = cut + (text.size() - cut) / 2;
        auto split = make();
        ASSERT_EQ(Hex(Convert(*split, {text.substr(0, cut), text.substr(cut, cut2 - cut),
                                       text.substr(cut2)})),
                  Hex(expected))
            << "input " << Hex(text) << " cut at " << cut << " and " << cut2;
      }
    }
  }
}

}  // namespace
}  // namespace kuvane
