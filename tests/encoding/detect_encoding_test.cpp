// Recognition on real samples: the same Japanese texts written in every encoding by iconv.

#include "encoding/detect_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/repertoire.h"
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

TEST(DetectEncoding, Utf8WithTwoByteSequencesOnlyIsUtf8) {
  // Accented Latin letters are two-byte sequences, which Shift-JIS reads as half-width katakana
  // without an error; a run of them read whole, up to ASCII or the end, is UTF-8.
  for (const std::string_view text :
       {"Torbj\u00F6rn", "Caf\u00E9", "\u00C6r\u00F8sk\u00F8bing", "p\u00E4\u00E4sy\n",
        "Stra\u00DFe 5", "\u00A9 2024", "na\u00EFve r\u00E9sum\u00E9"}) {
    EXPECT_EQ(DetectEncoding(text), (TextEncoding{Encoding::Utf8, false})) << text;
  }
  // A sequence cut by the end of a longer prefix is no run read whole.
  std::string cut(kDetectPrefix - 3, 'a');
  cut += "\xC3\xBD\xC4";
  EXPECT_EQ(DetectEncoding(cut), kShiftJis);
}

TEST(DetectEncoding, ShortKanjiWithHiraganaInKatakanaBytesIsEucJp) {
  // Every byte lies in 0xA1-0xDF, so Shift-JIS reads half-width katakana without an error.
  for (const std::string_view text : {"現在実行さ", "現在実行されている", "記録した", "漢字です"}) {
    const std::string sample = Iconv(text, "EUC-JP");
    EXPECT_EQ(DetectEncoding(sample), (TextEncoding{Encoding::EucJp, false})) << text;
  }
  // The same rule on half-width katakana: a pair after a kanji pair that starts with the
  // half-width comma is not enough when a pair is no JIS X 0208 character.
  EXPECT_EQ(DetectEncoding(Iconv("ｱｲ､ｳｯｯｱｲ", "CP932")), kShiftJis);
}

TEST(DetectEncoding, EucJpPairsAreThoseTheDecoderReads) {
  // The ends of the rows in use, and a row left empty.
  const auto& codes = EucJpPairCodes();
  for (const unsigned in : {0xB0A1u, 0xA4F3u, 0xCFD3u, 0xF4A6u, 0xADA1u})
    EXPECT_TRUE(codes.test(in)) << std::hex << in;
  for (const unsigned out : {0xA4F4u, 0xCFD4u, 0xF4A7u, 0xA9A1u, 0xA1A0u, 0x8EB1u})
    EXPECT_FALSE(codes.test(out)) << std::hex << out;
}

TEST(DetectEncoding, LaterBytesDecideWhereTheFirstOnesTellNothing) {
  const std::string lead(kDetectPrefix, 'a');
  EXPECT_TRUE(TellsNothing(lead));
  EXPECT_FALSE(TellsNothing(lead.substr(1)));  // a whole short file said all there is
  EXPECT_FALSE(TellsNothing(lead + "\x82\xA0"));
  EXPECT_FALSE(TellsNothing("\x1A" + lead));  // the text ended at once
  EXPECT_FALSE(TellsNothing("\x1B$B$\"\x1B(B" + lead));

  const std::string utf8 = lead + "ASCII still, then 日本語 and more\n";
  const std::string long_tail = lead + "x" + Iconv(std::string(40000, 'x') + "日本語", "EUC-JP");
  struct Case {
    std::string text;
    TextEncoding expected;
  } cases[] = {
      {utf8, {Encoding::Utf8, false}},
      {lead + Iconv("日本語のテキスト", "EUC-JP"), {Encoding::EucJp, false}},
      {lead + Iconv("日本語のテキスト", "CP932"), kShiftJis},
      {lead + "\x1A" + "日本語", kShiftJis},  // past the text's end
      {lead, kShiftJis},
      {long_tail, {Encoding::EucJp, false}},
  };
  for (const Case& c : cases) {
    // Fed whole, and in pieces that cut the text anywhere.
    for (const std::size_t step : {c.text.size(), std::size_t{1000}, std::size_t{7}}) {
      LaterEncoding later;
      for (std::size_t at = 0; at < c.text.size(); at += step)
        if (later.Feed(std::string_view(c.text).substr(at, step))) break;
      EXPECT_EQ(later.Found(), c.expected) << c.text.substr(kDetectPrefix, 20) << " by " << step;
    }
  }
  // Known before the end once the look has its 64 KiB.
  LaterEncoding later;
  EXPECT_FALSE(later.Feed(lead));
  EXPECT_TRUE(later.Feed("\xC3\xA9" + std::string(kDetectPrefix, 'b')));
  EXPECT_EQ(later.Found(), (TextEncoding{Encoding::Utf8, false}));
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
