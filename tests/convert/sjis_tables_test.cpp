// Every code and every byte checked against the conversion tables written out here as plain
// data, independent of how the library stores them: any wrong row fails with its code.

#include "convert/sjis_tables.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kuvane {
namespace {

std::string Hex(unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", code);
  return text;
}

// Punctuation bytes and their full-width forms; letters, digits and the space follow as ranges.
struct AsciiPair {
  unsigned byte;
  unsigned full;
};
const AsciiPair kAsciiPunctuation[] = {
    {0x21, 0x8149},  // ! ！
    {0x22, 0x8168},  // quotation mark ”
    {0x23, 0x8194},  // # ＃
    {0x24, 0x8190},  // $ ＄
    {0x25, 0x8193},  // % ％
    {0x26, 0x8195},  // & ＆
    {0x27, 0x8166},  // apostrophe ’
    {0x28, 0x8169},  // ( （
    {0x29, 0x816A},  // ) ）
    {0x2A, 0x8196},  // * ＊
    {0x2B, 0x817B},  // + ＋
    {0x2C, 0x8143},  // , ，
    {0x2D, 0x817C},  // - －
    {0x2E, 0x8144},  // . ．
    {0x2F, 0x815E},  // / ／
    {0x3A, 0x8146},  // : ：
    {0x3B, 0x8147},  // ; ；
    {0x3C, 0x8183},  // less-than sign ＜
    {0x3D, 0x8181},  // = ＝
    {0x3E, 0x8184},  // greater-than sign ＞
    {0x3F, 0x8148},  // ? ？
    {0x40, 0x8197},  // commercial at ＠
    {0x5B, 0x816D},  // [ ［
    {0x5C, 0x818F},  // backslash ￥
    {0x5D, 0x816E},  // ] ］
    {0x5E, 0x814F},  // ^ ＾
    {0x5F, 0x8151},  // _ ＿
    {0x60, 0x8165},  // grave accent ‘
    {0x7B, 0x816F},  // { ｛
    {0x7C, 0x8162},  // vertical line ｜
    {0x7D, 0x8170},  // } ｝
    {0x7E, 0x8150},  // ~ ￣
};

// Half-width byte, its widened form, and every code that narrows to it: katakana, hiragana (in
// the same order, so the n-th katakana and the n-th hiragana are one kana), symbols.
struct KanaRow {
  unsigned half;
  unsigned widened;
  std::vector<unsigned> katakana;
  std::vector<unsigned> hiragana;
  std::vector<unsigned> symbols;
};
const KanaRow kKanaRows[] = {
    {0xA1, 0x8142, {}, {}, {0x8142}},                                        // ｡
    {0xA2, 0x8175, {}, {}, {0x8175}},                                        // ｢
    {0xA3, 0x8176, {}, {}, {0x8176}},                                        // ｣
    {0xA4, 0x8141, {}, {}, {0x8141}},                                        // ､
    {0xA5, 0x8145, {}, {}, {0x8145}},                                        // ･
    {0xA6, 0x8392, {0x8392}, {0x82F0}, {}},                                  // ｦ
    {0xA7, 0x8340, {0x8340}, {0x829F}, {}},                                  // ｧ
    {0xA8, 0x8342, {0x8342}, {0x82A1}, {}},                                  // ｨ
    {0xA9, 0x8344, {0x8344}, {0x82A3}, {}},                                  // ｩ
    {0xAA, 0x8346, {0x8346}, {0x82A5}, {}},                                  // ｪ
    {0xAB, 0x8348, {0x8348}, {0x82A7}, {}},                                  // ｫ
    {0xAC, 0x8383, {0x8383}, {0x82E1}, {}},                                  // ｬ
    {0xAD, 0x8385, {0x8385}, {0x82E3}, {}},                                  // ｭ
    {0xAE, 0x8387, {0x8387}, {0x82E5}, {}},                                  // ｮ
    {0xAF, 0x8362, {0x8362}, {0x82C1}, {}},                                  // ｯ
    {0xB0, 0x815B, {}, {}, {0x815B}},                                        // ｰ
    {0xB1, 0x8341, {0x8341}, {0x82A0}, {}},                                  // ｱ
    {0xB2, 0x8343, {0x8343, 0x8390}, {0x82A2, 0x82EE}, {}},                  // ｲ
    {0xB3, 0x8345, {0x8345, 0x8394}, {0x82A4}, {}},                          // ｳ
    {0xB4, 0x8347, {0x8347, 0x8391}, {0x82A6, 0x82EF}, {}},                  // ｴ
    {0xB5, 0x8349, {0x8349}, {0x82A8}, {}},                                  // ｵ
    {0xB6, 0x834A, {0x834A, 0x834B, 0x8395}, {0x82A9, 0x82AA}, {}},          // ｶ
    {0xB7, 0x834C, {0x834C, 0x834D}, {0x82AB, 0x82AC}, {}},                  // ｷ
    {0xB8, 0x834E, {0x834E, 0x834F}, {0x82AD, 0x82AE}, {}},                  // ｸ
    {0xB9, 0x8350, {0x8350, 0x8351, 0x8396}, {0x82AF, 0x82B0}, {}},          // ｹ
    {0xBA, 0x8352, {0x8352, 0x8353}, {0x82B1, 0x82B2}, {}},                  // ｺ
    {0xBB, 0x8354, {0x8354, 0x8355}, {0x82B3, 0x82B4}, {}},                  // ｻ
    {0xBC, 0x8356, {0x8356, 0x8357}, {0x82B5, 0x82B6}, {}},                  // ｼ
    {0xBD, 0x8358, {0x8358, 0x8359}, {0x82B7, 0x82B8}, {}},                  // ｽ
    {0xBE, 0x835A, {0x835A, 0x835B}, {0x82B9, 0x82BA}, {}},                  // ｾ
    {0xBF, 0x835C, {0x835C, 0x835D}, {0x82BB, 0x82BC}, {}},                  // ｿ
    {0xC0, 0x835E, {0x835E, 0x835F}, {0x82BD, 0x82BE}, {}},                  // ﾀ
    {0xC1, 0x8360, {0x8360, 0x8361}, {0x82BF, 0x82C0}, {}},                  // ﾁ
    {0xC2, 0x8363, {0x8363, 0x8364}, {0x82C2, 0x82C3}, {}},                  // ﾂ
    {0xC3, 0x8365, {0x8365, 0x8366}, {0x82C4, 0x82C5}, {}},                  // ﾃ
    {0xC4, 0x8367, {0x8367, 0x8368}, {0x82C6, 0x82C7}, {}},                  // ﾄ
    {0xC5, 0x8369, {0x8369}, {0x82C8}, {}},                                  // ﾅ
    {0xC6, 0x836A, {0x836A}, {0x82C9}, {}},                                  // ﾆ
    {0xC7, 0x836B, {0x836B}, {0x82CA}, {}},                                  // ﾇ
    {0xC8, 0x836C, {0x836C}, {0x82CB}, {}},                                  // ﾈ
    {0xC9, 0x836D, {0x836D}, {0x82CC}, {}},                                  // ﾉ
    {0xCA, 0x836E, {0x836E, 0x836F, 0x8370}, {0x82CD, 0x82CE, 0x82CF}, {}},  // ﾊ
    {0xCB, 0x8371, {0x8371, 0x8372, 0x8373}, {0x82D0, 0x82D1, 0x82D2}, {}},  // ﾋ
    {0xCC, 0x8374, {0x8374, 0x8375, 0x8376}, {0x82D3, 0x82D4, 0x82D5}, {}},  // ﾌ
    {0xCD, 0x8377, {0x8377, 0x8378, 0x8379}, {0x82D6, 0x82D7, 0x82D8}, {}},  // ﾍ
    {0xCE, 0x837A, {0x837A, 0x837B, 0x837C}, {0x82D9, 0x82DA, 0x82DB}, {}},  // ﾎ
    {0xCF, 0x837D, {0x837D}, {0x82DC}, {}},                                  // ﾏ
    {0xD0, 0x837E, {0x837E}, {0x82DD}, {}},                                  // ﾐ
    {0xD1, 0x8380, {0x8380}, {0x82DE}, {}},                                  // ﾑ
    {0xD2, 0x8381, {0x8381}, {0x82DF}, {}},                                  // ﾒ
    {0xD3, 0x8382, {0x8382}, {0x82E0}, {}},                                  // ﾓ
    {0xD4, 0x8384, {0x8384}, {0x82E2}, {}},                                  // ﾔ
    {0xD5, 0x8386, {0x8386}, {0x82E4}, {}},                                  // ﾕ
    {0xD6, 0x8388, {0x8388}, {0x82E6}, {}},                                  // ﾖ
    {0xD7, 0x8389, {0x8389}, {0x82E7}, {}},                                  // ﾗ
    {0xD8, 0x838A, {0x838A}, {0x82E8}, {}},                                  // ﾘ
    {0xD9, 0x838B, {0x838B}, {0x82E9}, {}},                                  // ﾙ
    {0xDA, 0x838C, {0x838C}, {0x82EA}, {}},                                  // ﾚ
    {0xDB, 0x838D, {0x838D}, {0x82EB}, {}},                                  // ﾛ
    {0xDC, 0x838F, {0x838E, 0x838F}, {0x82EC, 0x82ED}, {}},                  // ﾜ
    {0xDD, 0x8393, {0x8393}, {0x82F1}, {}},                                  // ﾝ
    {0xDE, 0x814A, {}, {}, {0x814A}},                                        // ﾞ
    {0xDF, 0x814B, {}, {}, {0x814B}},                                        // ﾟ
};

// The voicing classes from outside the library: code page 932 decoded by iconv, and Unicode's
// canonical decomposition by ICU. A code is voiced when it decomposes into the code just before
// it and the combining voiced mark U+3099, semi-voiced when into the code two before it and
// U+309A; and it is a hiragana or a katakana as its base is.
enum class Script { None, Hiragana, Katakana };
struct Voicing {
  Script script = Script::None;
  bool voiced = false;
  bool semi_voiced = false;
};

// The character of a code page 932 code, or 0 when it has none.
char32_t Decode(iconv_t cd, unsigned code) {
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  char32_t out = 0;
  char* from = in;
  char* to = reinterpret_cast<char*>(&out);
  std::size_t in_left = 2;
  std::size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &from, &in_left, &to, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
    return 0;
  }
  return out;
}

std::map<unsigned, Voicing> VoicingOracle() {
  const iconv_t cd = iconv_open("UTF-32LE", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  EXPECT_TRUE(U_SUCCESS(status));
  const auto script = [](char32_t c) {
    if (c >= 0x3041 && c <= 0x3096) return Script::Hiragana;
    if (c >= 0x30A1 && c <= 0x30FA) return Script::Katakana;
    return Script::None;
  };
  std::map<unsigned, Voicing> oracle;
  for (unsigned code = 0x8140; code <= 0x84FF; ++code) {
    const char32_t c = Decode(cd, code);
    if (c == 0 || c > 0xFFFF) continue;
    const UChar one[1] = {static_cast<UChar>(c)};
    UChar parts[4] = {};
    status = U_ZERO_ERROR;
    const int32_t length = unorm2_normalize(nfd, one, 1, parts, 4, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    if (length != 2) continue;
    const bool voiced = parts[1] == 0x3099 && Decode(cd, code - 1) == parts[0];
    const bool semi_voiced = parts[1] == 0x309A && Decode(cd, code - 2) == parts[0];
    if (voiced || semi_voiced) oracle[code] = {script(parts[0]), voiced, semi_voiced};
  }
  iconv_close(cd);
  return oracle;
}

std::map<unsigned, unsigned> AsciiToFull() {
  std::map<unsigned, unsigned> full;
  full[0x20] = 0x8140;
  for (unsigned k = 0; k < 10; ++k) full[0x30 + k] = 0x824F + k;
  for (unsigned k = 0; k < 26; ++k) {
    full[0x41 + k] = 0x8260 + k;
    full[0x61 + k] = 0x8281 + k;
  }
  for (const AsciiPair& pair : kAsciiPunctuation) full[pair.byte] = pair.full;
  return full;
}

TEST(SjisTables, LeadBytesAreExactlyTheTwoRanges) {
  for (unsigned b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsLeadByte(static_cast<std::uint8_t>(b)), lead) << Hex(b);
  }
}

TEST(SjisTables, ToFullWidthOfEveryByteAndCode) {
  std::map<unsigned, unsigned> expected = AsciiToFull();
  ASSERT_EQ(expected.size(), 95u);
  for (const KanaRow& row : kKanaRows) expected[row.half] = row.widened;
  for (unsigned c = 0; c < 0x10000; ++c) {
    const auto it = expected.find(c);
    const unsigned want = it == expected.end() ? c : it->second;
    ASSERT_EQ(ToFullWidth(static_cast<SjisCode>(c)), want) << Hex(c);
  }
}

TEST(SjisTables, ToHalfWidthOfEveryCode) {
  std::map<unsigned, unsigned> expected;
  for (const auto& [byte, full] : AsciiToFull()) expected[full] = byte;
  for (const KanaRow& row : kKanaRows) {
    for (const auto* list : {&row.katakana, &row.hiragana, &row.symbols}) {
      for (unsigned code : *list) {
        ASSERT_TRUE(expected.emplace(code, row.half).second) << "listed twice: " << Hex(code);
      }
    }
  }
  for (unsigned c = 0; c < 0x10000; ++c) {
    const auto it = expected.find(c);
    const unsigned want = it == expected.end() ? c : it->second;
    ASSERT_EQ(ToHalfWidth(static_cast<SjisCode>(c)), want) << Hex(c);
  }
}

TEST(SjisTables, ToHiraganaAndToKatakanaOfEveryCode) {
  std::map<unsigned, unsigned> hiragana_of;
  std::map<unsigned, unsigned> katakana_of;
  for (const KanaRow& row : kKanaRows) {
    for (std::size_t i = 0; i < row.hiragana.size(); ++i) {
      hiragana_of[row.katakana[i]] = row.hiragana[i];
      katakana_of[row.hiragana[i]] = row.katakana[i];
    }
  }
  ASSERT_EQ(katakana_of.size(), 83u);  // every hiragana ぁ..ん
  for (unsigned c = 0; c < 0x10000; ++c) {
    const auto h = hiragana_of.find(c);
    const auto k = katakana_of.find(c);
    ASSERT_EQ(ToHiragana(static_cast<SjisCode>(c)), h == hiragana_of.end() ? c : h->second)
        << Hex(c);
    ASSERT_EQ(ToKatakana(static_cast<SjisCode>(c)), k == katakana_of.end() ? c : k->second)
        << Hex(c);
  }
}

TEST(SjisTables, SymbolAndVoicingClassesOfEveryCode) {
  const std::map<unsigned, Voicing> oracle = VoicingOracle();
  // が..ぼ and ガ..ボ voiced, ぱ..ぽ and パ..ポ semi-voiced; ヴ is not at ウ + 1. The voiced
  // iteration marks ゞ ヾ decompose as well, but are no kana of either script.
  ASSERT_EQ(std::count_if(oracle.begin(), oracle.end(),
                          [](const auto& entry) { return entry.second.script != Script::None; }),
            50);
  for (unsigned c = 0; c < 0x10000; ++c) {
    const auto code = static_cast<SjisCode>(c);
    const auto it = oracle.find(c);
    const Voicing v = it == oracle.end() ? Voicing{} : it->second;
    ASSERT_EQ(IsFullWidthSymbol(code), c >= 0x8141 && c <= 0x81AC && c != 0x817F) << Hex(c);
    ASSERT_EQ(IsVoicedHiragana(code), v.script == Script::Hiragana && v.voiced) << Hex(c);
    ASSERT_EQ(IsSemiVoicedHiragana(code), v.script == Script::Hiragana && v.semi_voiced) << Hex(c);
    ASSERT_EQ(IsVoicedKatakana(code), v.script == Script::Katakana && v.voiced) << Hex(c);
    ASSERT_EQ(IsSemiVoicedKatakana(code), v.script == Script::Katakana && v.semi_voiced) << Hex(c);
  }
}

// The row data itself, as the library publishes it.
TEST(SjisTables, PublishedRowsGiveTheSameMapping) {
  for (std::size_t i = 0; i < AsciiWidthTable.size(); ++i) {
    EXPECT_EQ(AsciiWidthTable[i], AsciiToFull().at(0x20 + static_cast<unsigned>(i))) << i;
  }
  ASSERT_EQ(KanaWidthTable.size(), 126u);
  for (const KanaWidthRow& row : KanaWidthTable) {
    for (unsigned k = 0; k < row.span; ++k) {
      EXPECT_EQ(ToHalfWidth(static_cast<SjisCode>(row.first + k)), row.half) << Hex(row.first + k);
    }
  }
}

}  // namespace
}  // namespace kuvane
