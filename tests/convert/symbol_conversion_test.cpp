// The symbol conversion's groups, as tables of input and output bytes.

#include <gtest/gtest.h>

#include <array>
#include <map>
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
using testing::Symbols;
using testing::Width;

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
  auto out_of_range = Symbols({3, -1, 3, 4, 3, 9, 3})();
  EXPECT_EQ(Hex(Convert(*out_of_range, {symbols})), Hex(symbols));
}

}  // namespace
}  // namespace kuvane
