// Long-vowel marks and hyphens: each rule on hand-written bytes at its boundaries, the chunk
// limit between the two characters a rule looks at, and the fast search against a plain walk
// over every character.

#include "convert/dash_unification.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convert/sjis_tables.h"
#include "line_transform_runner.h"

namespace kuvane {
namespace {

using testing::ConvertChunked;
using testing::ConvertPieces;
using testing::Hex;
using testing::S;

// Codes above 0xFF are turned by S into a lead and a trail byte, the others into a single byte. So
// kLong is written as 81 5B, while kHalfKa and kHalfLong are one byte each.
constexpr unsigned kA = 0x8341;       // ア
constexpr unsigned kHira = 0x82A9;    // か
constexpr unsigned kLong = 0x815B;    // ー
constexpr unsigned kBar = 0x815C;     // ―
constexpr unsigned kDash = 0x815D;    // ‐
constexpr unsigned kMinus = 0x817C;   // －
constexpr unsigned kHalfKa = 0xB6;    // ｶ
constexpr unsigned kHalfLong = 0xB0;  // ｰ
constexpr unsigned kOne = 0x8250;     // １
constexpr unsigned kTwo = 0x8251;     // ２

// Builds a fresh converter per call, so no state carries over from one input to the next. The
// whole input goes in as one piece and is then finished, so chunk limits play no part here.
std::string Dashes(std::uint8_t rules, std::string_view in) {
  DashUnification dashes(rules);
  return ConvertPieces(dashes, {in});
}

// Input and expected output are raw Shift-JIS bytes without the newline, which ExpectCases adds.
// The text in `what` only labels a failure.
struct Case {
  const char* what;
  std::string in;
  std::string out;
};

// The newline is added to both sides, so a case named "at the line's end" has its dash before a
// newline, not at the end of the text. The bytes are compared as hex to keep a failure readable,
// and a failing case does not stop the ones after it.
void ExpectCases(std::uint8_t rules, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Dashes(rules, c.in + "\n")), Hex(c.out + "\n")) << c.what;
  }
}

// The mark written takes the width of the character before the hyphen, not that of the hyphen: ｶ
// followed by the two-byte － gives the one-byte ｰ. A hyphen already turned into a mark counts as a
// mark for the next one, so ア--‐ becomes アーーー.
TEST(DashUnification, HyphenAfterKana) {
  ExpectCases(
      kHyphenAfterKana,
      {
          {"カ-ド", S({0x834A, '-', 0x8368}), S({0x834A, kLong, 0x8368})},
          {"‐ after katakana", S({kA, kDash}), S({kA, kLong})},
          {"― after hiragana", S({kHira, kBar}), S({kHira, kLong})},
          {"－ after ヶ", S({0x8396, kMinus}), S({0x8396, kLong})},
          {"after half-width kana: ｰ", S({kHalfKa, '-'}), S({kHalfKa, kHalfLong})},
          {"after ﾞ", S({kHalfKa, 0xDE, kMinus}), S({kHalfKa, 0xDE, kHalfLong})},
          {"after ｦ", S({0xA6, '-'}), S({0xA6, kHalfLong})},
          {"after ー", S({kLong, '-'}), S({kLong, kLong})},
          {"after ｰ", S({kHalfLong, kDash}), S({kHalfLong, kHalfLong})},
          {"each after the mark before it", S({kA, '-', '-', kDash}), S({kA, kLong, kLong, kLong})},
          {"at the line's end", S({'x', kA, '-'}), S({'x', kA, kLong})},
          {"at the line's start", S({'-', kA}), S({'-', kA})},
          {"between letters", S({'a', '-', 'b', 0x8260, kMinus, 0x8261}),
           S({'a', '-', 'b', 0x8260, kMinus, 0x8261})},
          {"between spaces", S({' ', '-', ' ', 0x8140, kBar, 0x8140}),
           S({' ', '-', ' ', 0x8140, kBar, 0x8140})},
          {"after a kanji", S({0x8E9A, '-'}), S({0x8E9A, '-'})},
          {"after 837F, ゝ, ゛ and ｡", S({0x837F, '-', 0x8154, '-', 0x814A, '-', 0xA1, '-'}),
           S({0x837F, '-', 0x8154, '-', 0x814A, '-', 0xA1, '-'})},
          {"after ぁ and ん, ァ and ヶ (class ends)",
           S({0x829F, '-', 0x82F1, '-', 0x8340, '-', 0x829E, '-', 0x82F2, '-', 0x8397, '-'}),
           S({0x829F, kLong, 0x82F1, kLong, 0x8340, kLong, 0x829E, '-', 0x82F2, '-', 0x8397, '-'})},
          {"after ｦ..ﾟ, not after ･", S({0xDF, '-', 0xA5, '-'}), S({0xDF, kHalfLong, 0xA5, '-'})},
          {"a trail byte 2D is no hyphen", S({0x8341, 0x832D, '-'}), S({0x8341, 0x832D, '-'})},
          {"ー between digits is not touched", S({'1', kLong, '2'}), S({'1', kLong, '2'})},
          {"a run is kept", S({kA, kLong, kLong}), S({kA, kLong, kLong})},
      });
}

// A dash changes only when a single one stands between two digits of the same width, and it takes
// that width. 1ー２ therefore stays as it is. The ASCII hyphen is not among the dashes this rule
// replaces, so １-２ stays too.
TEST(DashUnification, DashBetweenDigits) {
  ExpectCases(
      kDashBetweenDigits,
      {
          {"123ー4567", S({'1', '2', '3', kLong, '4', '5', '6', '7'}),
           S({'1', '2', '3', '-', '4', '5', '6', '7'})},
          {"each of ー ‐ ― － ｰ",
           S({'1', kLong, '2', kDash, '3', kBar, '4', kMinus, '5', kHalfLong, '6'}),
           S({'1', '-', '2', '-', '3', '-', '4', '-', '5', '-', '6'})},
          {"full-width digits take －", S({kOne, kLong, kTwo, kHalfLong, kOne, kMinus, kTwo}),
           S({kOne, kMinus, kTwo, kMinus, kOne, kMinus, kTwo})},
          {"- between full-width digits stays", S({kOne, '-', kTwo}), S({kOne, '-', kTwo})},
          {"mixed widths stay", S({'1', kLong, kTwo, kLong, '3'}),
           S({'1', kLong, kTwo, kLong, '3'})},
          {"two dashes stay", S({'1', kLong, kLong, '2'}), S({'1', kLong, kLong, '2'})},
          {"at the line's end", S({'1', kLong}), S({'1', kLong})},
          {"at the line's start", S({kLong, '2'}), S({kLong, '2'})},
          {"9 and 0 are digits, / and : are not", S({'9', kLong, '0', '/', kLong, ':'}),
           S({'9', '-', '0', '/', kLong, ':'})},
          {"０ and ９", S({0x824F, kBar, 0x8258}), S({0x824F, kMinus, 0x8258})},
          {"a hyphen after kana is left", S({kA, '-', '1'}), S({kA, '-', '1'})},
      });
}

// Only the first mark of a run is kept, with its own width, and only if the run follows kana: アｰー
// becomes アｰ, while xーー keeps both marks.
TEST(DashUnification, JoinLongVowels) {
  ExpectCases(kJoinLongVowels,
              {
                  {"カーード", S({0x834A, kLong, kLong, 0x8368}), S({0x834A, kLong, 0x8368})},
                  {"three after hiragana", S({kHira, kLong, kLong, kLong}), S({kHira, kLong})},
                  {"half width", S({kHalfKa, kHalfLong, kHalfLong}), S({kHalfKa, kHalfLong})},
                  {"mixed widths keep the first", S({kA, kHalfLong, kLong}), S({kA, kHalfLong})},
                  {"one mark stays", S({kA, kLong, 'x'}), S({kA, kLong, 'x'})},
                  {"not after kana", S({'x', kLong, kLong, 0x8E9A, kLong, kLong}),
                   S({'x', kLong, kLong, 0x8E9A, kLong, kLong})},
                  {"not at the line's start", S({kLong, kLong}), S({kLong, kLong})},
                  {"hyphens are not marks", S({kA, kLong, '-'}), S({kA, kLong, '-'})},
                  {"two runs", S({kA, kLong, kLong, 'x', kA, kLong, kLong}),
                   S({kA, kLong, 'x', kA, kLong})},
              });
}

// Marks made from hyphens take part in joining. In カ--ド the first hyphen becomes ー, the second
// would become another ー right after it, and joining drops that one, leaving カード.
TEST(DashUnification, RulesTogether) {
  const std::uint8_t all = kHyphenAfterKana | kDashBetweenDigits | kJoinLongVowels;
  ExpectCases(all, {
                       {"カ--ド", S({0x834A, '-', '-', 0x8368}), S({0x834A, kLong, 0x8368})},
                       {"カー-ド", S({0x834A, kLong, kDash, 0x8368}), S({0x834A, kLong, 0x8368})},
                       {"ｶ-ｰ", S({kHalfKa, '-', kHalfLong}), S({kHalfKa, kHalfLong})},
                       {"postcode and katakana", S({'1', '2', kLong, '3', ' ', kA, kMinus, 'x'}),
                        S({'1', '2', '-', '3', ' ', kA, kLong, 'x'})},
                       {"ー after kana before a digit", S({kA, kLong, '1'}), S({kA, kLong, '1'})},
                   });
  // ア-ー becomes アーー, which shows that the default set holds the hyphen rule but not the joining
  // rule.
  ExpectCases(kDefaultDashRules,
              {
                  {"runs are kept by default", S({kA, '-', kLong}), S({kA, kLong, kLong})},
              });
  ExpectCases(0, {
                     {"no rule", S({kA, '-', '1', kLong, '2', kA, kLong, kLong}),
                      S({kA, '-', '1', kLong, '2', kA, kLong, kLong})},
                 });
}

// The two characters a rule looks at on both sides of the 318-byte chunk limit.
TEST(DashUnification, AcrossTheChunkLimit) {
  const std::uint8_t all = kHyphenAfterKana | kDashBetweenDigits | kJoinLongVowels;
  struct Limit {
    const char* what;
    std::string pair;
    std::string out;
  };
  // Most entries expect a change. The digit, dash, letter entry is the opposite case: the dash
  // cannot be decided until x is seen, possibly in the next chunk, and must then come out
  // unchanged.
  const Limit limits[] = {
      {"kana | hyphen", S({kA, '-'}), S({kA, kLong})},
      {"half kana | hyphen", S({kHalfKa, kDash}), S({kHalfKa, kHalfLong})},
      {"digit | dash | digit", S({'1', kLong, '2'}), S({'1', '-', '2'})},
      {"full digit | dash | full digit", S({kOne, kBar, kTwo}), S({kOne, kMinus, kTwo})},
      {"digit | dash | letter", S({'1', kLong, 'x'}), S({'1', kLong, 'x'})},
      {"kana | mark | mark", S({kA, kLong, kLong}), S({kA, kLong})},
  };
  for (const Limit& l : limits) {
    // The line's first chunk ends at every byte of the pair.
    for (std::size_t inside = 0; inside <= l.pair.size(); ++inside) {
      // The prefix length puts exactly `inside` bytes of the pair before the limit. For ア- with
      // inside = 2 there are 316 letters, so the kana ends at byte 318 and the hyphen is the first
      // byte past it. The letter q is neither kana nor digit, so the prefix sets off no rule.
      const std::string prefix(kChunkLimit - inside, 'q');
      DashUnification dashes(all);
      EXPECT_EQ(Hex(ConvertChunked(dashes, prefix + l.pair + "\n")), Hex(prefix + l.out + "\n"))
          << l.what << ", " << inside << " bytes in the first chunk";
    }
  }
  // A dash after a digit at the end of the text has nothing after it.
  DashUnification dashes(all);
  // The dash is the last thing received, so a converter waiting for the character after it has to
  // write it out unchanged in Finish, or the byte pair would be lost.
  EXPECT_EQ(Hex(ConvertPieces(dashes, {S({'1'}), S({kLong})})), Hex(S({'1', kLong})));
  DashUnification split(all);
  // The first piece ends with the lead byte of ２ and the trail byte 51 comes in the next one. The
  // dash must wait for the whole character. It then stays, because 1 is half width and ２ is full
  // width.
  EXPECT_EQ(Hex(ConvertPieces(split, {S({'1', kLong, 0x82}), S({0x51})})),
            Hex(S({'1', kLong, kTwo})));
}

// A plain walk over every character, the rules applied as stated.
std::string Reference(std::uint8_t rules, std::string_view text) {
  using Kind = DashUnification::Kind;
  using Class = DashUnification::Class;
  // Splitting into characters first lets the walk look at the next character by index and keeps a
  // trail byte from being taken for a hyphen or a mark.
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < text.size();) {
    // A lead byte takes whatever byte follows it, even a newline. As the last byte of the text it
    // stands alone as a one-byte character.
    const std::size_t n =
        IsLeadByte(static_cast<std::uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    chars.emplace_back(text.substr(i, n));
    i += n;
  }
  // The casts to unsigned char matter where char is signed, since 0x83 would otherwise be
  // negative. The bytes 83 41 give 0x8341.
  const auto code = [](const std::string& c) {
    return c.size() == 1
               ? static_cast<unsigned char>(c[0])
               : static_cast<unsigned char>(c[0]) * 256u + static_cast<unsigned char>(c[1]);
  };
  // The three values of a Class are its kind, whether it is half width, and whether a mark follows
  // kana. The last is false for everything here, because it depends on the characters before; the
  // main loop fills it in.
  const auto class_of = [&](const std::string& c) -> Class {
    const unsigned v = code(c);
    if (c.size() == 1 && v >= '0' && v <= '9') return {Kind::Digit, true, false};
    if (c.size() == 2 && v >= 0x824F && v <= 0x8258) return {Kind::Digit, false, false};
    // This test must come before the half-width kana range, because 0xB0 lies within A6 to DF and
    // ｰ would otherwise be classed as kana.
    if (c.size() == 1 && v == kHalfLong) return {Kind::Mark, true, false};
    if (c.size() == 2 && v == kLong) return {Kind::Mark, false, false};
    if (c.size() == 1 && v >= 0xA6 && v <= 0xDF) return {Kind::Kana, true, false};
    // 837F lies inside the katakana range but is no character, since 7F is not a valid Shift-JIS
    // trail byte.
    if (c.size() == 2 &&
        ((v >= 0x829F && v <= 0x82F1) || (v >= 0x8340 && v <= 0x8396 && v != 0x837F))) {
      return {Kind::Kana, false, false};
    }
    return {};
  };
  std::string out;
  // The empty class stands for "nothing before". A newline gets the same class, so each line
  // starts afresh without separate handling.
  Class prev;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const std::string& c = chars[i];
    const unsigned v = code(c);
    const bool hyphen =
        (c.size() == 1 && v == '-') || (c.size() == 2 && (v == kDash || v == kBar || v == kMinus));
    const bool mark = (c.size() == 1 && v == kHalfLong) || (c.size() == 2 && v == kLong);
    // True right after kana and also further along a run of marks that began after kana. In アーー
    // the second mark gets it from the first one's after_kana.
    const bool after_kana = prev.kind == Kind::Kana || (prev.kind == Kind::Mark && prev.after_kana);
    Class now = class_of(c);
    std::string written = c;
    if ((rules & kDashBetweenDigits) && prev.kind == Kind::Digit &&
        (mark || (hyphen && v != '-'))) {
      // A dash that is the last character has no digit after it and stays.
      if (i + 1 < chars.size()) {
        const Class next = class_of(chars[i + 1]);
        // The next digit is only looked at, not consumed. In 1ー2ー3 the 2 closes the first pair and
        // then, as prev, opens the second, so both dashes change.
        if (next.kind == Kind::Digit && next.half == prev.half) {
          written = prev.half ? "-" : S({kMinus});
          // What was written is a hyphen or minus, no longer a long-vowel mark, so it must not
          // count as one for the next character.
          now = {};
        }
      }
    } else if ((rules & kHyphenAfterKana) && hyphen &&
               (prev.kind == Kind::Kana || prev.kind == Kind::Mark)) {
      written = prev.half ? S({kHalfLong}) : S({kLong});
      // Recorded as a mark so that a following hyphen is converted too. after_kana is passed on
      // rather than set: in xー- the hyphen becomes ー, but the run does not follow kana and so is
      // not joined.
      now = {Kind::Mark, prev.half, after_kana};
    } else if (mark) {
      now.after_kana = after_kana;
    }
    if ((rules & kJoinLongVowels) && now.kind == Kind::Mark && prev.kind == Kind::Mark &&
        prev.after_kana) {
      // The dropped mark leaves no trace, so prev still describes the last character written, and
      // its width is the one the run keeps.
      continue;  // prev stays
    }
    out += written;
    prev = now;
  }
  return out;
}

// Random text of the characters the rules look at, and of lead and trail bytes that shift the
// character starts.
std::string RandomText(std::mt19937& rng, std::size_t size) {
  // Lone lead bytes join with the next piece: 81 followed by 5B makes ー, and 82 before ア takes its
  // lead byte and leaves 41 as a letter. 895B, 88B0 and 812D carry the trail bytes 5B, B0 and 2D,
  // which a search over plain bytes could mistake for part of ー, for ｰ or for a hyphen.
  const std::vector<std::string> pieces = {
      S({kA}),      S({kHira}),     S({kLong}), S({kBar}),   S({kDash}),  S({kMinus}),
      S({kHalfKa}), S({kHalfLong}), S({0xDE}),  "-",         "1",         "9",
      S({kOne}),    S({kTwo}),      "x",        " ",         "\n",        S({0x81}),
      S({0x82}),    S({0x5B}),      S({0x7C}),  S({0x8E9A}), S({0x895B}), S({0x88B0}),
      S({0x812D}),  S({0xE0}),      S({0x9F})};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string text;
  while (text.size() < size) text += pieces[pick(rng)];
  return text;
}

TEST(DashUnification, EqualsAPlainWalkOverEveryCharacter) {
  // The fixed seed makes the generator give the same numbers on every run, so a failing input can
  // be produced again.
  std::mt19937 rng(17);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(rng, 1 + static_cast<std::size_t>(round % 90));
    // Every value from 0 to 7 is tried on the same text, including 0, where the text must come out
    // unchanged.
    for (std::uint8_t rules = 0; rules < 8; ++rules) {
      ASSERT_EQ(Hex(Dashes(rules, text)), Hex(Reference(rules, text)))
          << "rules " << int{rules} << " input " << Hex(text);
    }
  }
  // Long lines read as chunks, so that the search's sixteen-byte pieces and the chunk limit
  // both fall everywhere.
  for (int round = 0; round < 200; ++round) {
    std::string text = RandomText(rng, 700);
    for (std::uint8_t rules = 1; rules < 8; ++rules) {
      DashUnification dashes(rules);
      ASSERT_EQ(Hex(ConvertChunked(dashes, text)), Hex(Reference(rules, text)))
          << "rules " << int{rules} << " input " << Hex(text);
    }
  }
}

// The lone 82 takes the lead byte of the ２ after it, leaving 51 as the letter Q. The ― that
// follows is therefore not after a digit, and a cut near there must not change that.
TEST(DashUnification, OutputDoesNotDependOnWhereChunksEnd) {
  // Among them a mark made from a hyphen, then a character whose trail byte is a hyphen's byte:
  // the hyphen after it follows no kana, wherever the chunk ends.
  const std::string text =
      S({kA,  '-',     kLong, kLong,     '1',  kLong, '2',    0x82, 0x8251, kBar,   kTwo, 0x812D,
         '-', kHalfKa, kDash, kHalfLong, '\n', '3',   kMinus, kA,   '-',    0x832D, '-'});
  for (std::uint8_t rules : {std::uint8_t{kHyphenAfterKana | kDashBetweenDigits | kJoinLongVowels},
                             std::uint8_t{kDashBetweenDigits}, std::uint8_t{kJoinLongVowels}}) {
    // A new converter is made for every way of cutting, so nothing is left over from the previous
    // one. The two cuts may coincide or fall at either end, so empty pieces are passed as well.
    testing::ExpectSameWhereverCut([rules] { return std::make_unique<DashUnification>(rules); },
                                   text);
  }
}

}  // namespace
}  // namespace kuvane
