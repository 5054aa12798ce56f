// Recognition on real samples: the same Japanese texts written in every encoding by iconv.

#include "encoding/detect_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding_samples.h"

namespace kuvane::encoding {
namespace {

using testing::Iconv;

struct Form {
  const char* iconv_name;
  std::string_view mark;
  TextEncoding expected;
};

const Form kForms[] = {
    {"CP932", "", kShiftJis},
    {"UTF-8", "", {Encoding::Utf8, false}},
    {"UTF-8", "\xEF\xBB\xBF", {Encoding::Utf8, true}},
    {"UTF-16LE", "\xFF\xFE", {Encoding::Utf16Le, true}},
    {"UTF-16BE", "\xFE\xFF", {Encoding::Utf16Be, true}},
    {"EUC-JP", "", {Encoding::EucJp, false}},
    {"ISO-2022-JP", "", {Encoding::Iso2022Jp, false}},
};

TEST(DetectEncoding, RecognisesEachEncodingOfTheSameTexts) {
  for (const std::string_view text :
       {testing::kShortText, testing::kProse, testing::kHalfwidthKana, testing::kMixedAscii}) {
    for (const Form& form : kForms) {
      // ISO-2022-JP has no half-width katakana.
      if (text == testing::kHalfwidthKana && form.expected.encoding == Encoding::Iso2022Jp)
        continue;
      const std::string sample = std::string(form.mark) + Iconv(text, form.iconv_name);
      EXPECT_EQ(DetectEncoding(sample), form.expected)
          << form.iconv_name << (form.mark.empty() ? "" : " with mark") << ": " << text;
    }
  }
}

TEST(DetectEncoding, LongTextsAndTextsCutMidCharacter) {
  std::string long_text;
  while (long_text.size() < 3 * kDetectPrefix) long_text += testing::kProse;
  for (const Form& form : kForms) {
    const std::string sample = std::string(form.mark) + Iconv(long_text, form.iconv_name);
    // The prefix ends wherever it ends, often inside a character.
    for (std::size_t cut : {kDetectPrefix, kDetectPrefix - 1, kDetectPrefix - 2, std::size_t{101}})
      EXPECT_EQ(DetectEncoding(std::string_view(sample).substr(0, cut)), form.expected)
          << form.iconv_name << " cut at " << cut;
  }
}

TEST(DetectEncoding, ShortHalfwidthKanaStaysShiftJis) {
  // Pairs of half-width katakana bytes are valid EUC-JP, and some valid UTF-8, by accident.
  for (const std::string_view text :
       {"ｱ", "ｱｲ", "ﾃｽﾄ", "ｶﾀｶﾅ", "ﾊﾝｶｸ", "ｺｰﾄﾞ", "ﾃｽﾄ\r\n", "ｱｲｳｴｵ ｶｷｸｹｺ", "No.1 ﾃﾞｽ",
        "､ｱｲｳｴｵｶｷ"}) {  // one EUC-JP pair in four in a kana row
    EXPECT_EQ(DetectEncoding(Iconv(text, "CP932")), kShiftJis) << text;
  }
}

TEST(DetectEncoding, AsciiAndEmptyAreShiftJis) {
  EXPECT_EQ(DetectEncoding(""), kShiftJis);
  EXPECT_EQ(DetectEncoding("plain ASCII\r\nwith\ttabs\x1A"), kShiftJis);
  // An escape alone, or ASCII's own designation, is no ISO-2022-JP text.
  EXPECT_EQ(DetectEncoding("\x1B[1mbold\x1B[0m \x1B(B"), kShiftJis);
  EXPECT_EQ(DetectEncoding("\x1B$B$\"\x1B(B"), (TextEncoding{Encoding::Iso2022Jp, false}));
}

TEST(DetectEncoding, ShiftJisWithBytesUtf8WouldTakeStaysShiftJis) {
  // Kanji of the second level with trail bytes 0x80-0xBF look like UTF-8 lead and
  // continuation bytes; hiragana after them cannot be UTF-8.
  const std::string sample = Iconv("漢字と仮名の混じった文章です。", "CP932");
  EXPECT_EQ(DetectEncoding(sample), kShiftJis);
  // Two hiragana in EUC-JP read as four valid half-width katakana in Shift-JIS; the kana rows
  // of the EUC-JP reading decide.
  EXPECT_EQ(DetectEncoding(Iconv("ほげ", "EUC-JP")), (TextEncoding{Encoding::EucJp, false}));
  // Kanji of EUC-JP's last rows read as code page 932's user-defined area, which ordinary text
  // does not use.
  EXPECT_EQ(DetectEncoding(Iconv("陝魍槇", "EUC-JP")), (TextEncoding{Encoding::EucJp, false}));
}

TEST(DetectEncoding, ASequenceUtf8ForbidsMakesATextNoUtf8) {
  const std::string japanese = Iconv("日本語の文章", "UTF-8");
  ASSERT_EQ(DetectEncoding(japanese), (TextEncoding{Encoding::Utf8, false}));
  struct Case {
    const char* what;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"a surrogate half", "\xED\xA0\x80"},
      {"the last surrogate half", "\xED\xBF\xBF"},
      {"an overlong three-byte form", "\xE0\x81\x81"},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF"},
      {"a code point beyond Unicode", "\xF4\x90\x80\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(DetectEncoding(japanese + std::string(c.bytes) + japanese).encoding, Encoding::Utf8)
        << c.what;
  }
}

TEST(DetectEncoding, TextBothReadIsEucJpWhenAThirdOfItsPairsAreKana) {
  // 亜 in EUC-JP reads as two half-width katakana in Shift-JIS, ほ as two more: both readings
  // are clean, and the share of kana-row pairs decides.
  struct Case {
    const char* text;
    TextEncoding expected;
  };
  const Case cases[] = {
      {"ほ亜亜", {Encoding::EucJp, false}},  // one kana pair in three
      {"ほ亜亜亜", kShiftJis},               // one in four
      {"ほほ亜亜亜亜", {Encoding::EucJp, false}},
      {"ほほ亜亜亜亜亜", kShiftJis},
  };
  for (const Case& c : cases) {
    const std::string euc = Iconv(c.text, "EUC-JP");
    EXPECT_EQ(DetectEncoding(euc), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace kuvane::encoding
