// Conversions through the real iconv of the C library: every character of code page 932 both
// ways, the two-way characters, problems with their places, and chunked input.

#include "encoding/transcoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/repertoire.h"
#include "encoding_samples.h"

namespace kuvane::encoding {
namespace {

using testing::Iconv;

constexpr TextEncoding kUtf8{Encoding::Utf8, false};
constexpr TextEncoding kUtf8Bom{Encoding::Utf8, true};
constexpr TextEncoding kUtf16Le{Encoding::Utf16Le, true};
constexpr TextEncoding kUtf16Be{Encoding::Utf16Be, true};
constexpr TextEncoding kEucJp{Encoding::EucJp, false};
constexpr TextEncoding kIso2022Jp{Encoding::Iso2022Jp, false};

std::string Convert(std::string_view input, TextEncoding from, TextEncoding to,
                    TranscodeReport& report, TranscodeOptions options = {}) {
  return Transcode(input, from, to, options, report);
}

std::string Convert(std::string_view input, TextEncoding from, TextEncoding to) {
  TranscodeReport report;
  std::string out = Convert(input, from, to, report);
  EXPECT_EQ(report.problem_count, 0) << "converting " << input;
  return out;
}

// The same conversion fed `step` bytes at a time.
std::string ConvertInPieces(std::string_view input, TextEncoding from, TextEncoding to,
                            std::size_t step, TranscodeReport& report) {
  Transcoder transcoder(from, to);
  std::string out;
  for (std::size_t i = 0; i < input.size(); i += step) transcoder.Feed(input.substr(i, step), out);
  transcoder.Finish(out);
  report = transcoder.report();
  return out;
}

// Every code of code page 932, as iconv decodes it on its own, one character a line.
struct Cp932Repertoire {
  std::string utf8;
  std::string sjis;  // what UTF-8 gives back: a duplicate code becomes its preferred form
  int characters = 0;
};

Cp932Repertoire AllCp932() {
  Cp932Repertoire all;
  const auto add = [&](std::string bytes) {
    std::string utf8;
    try {
      utf8 = Iconv(bytes, "UTF-8", "CP932");
    } catch (const std::runtime_error&) {
      return;  // no character
    }
    if (bytes == "\n") return;
    ++all.characters;
    all.utf8 += utf8 + "\n";
    all.sjis += Iconv(utf8, "CP932") + "\n";
  };
  for (int b = 0; b < 0x100; ++b) add(std::string(1, static_cast<char>(b)));
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      add({static_cast<char>(lead), static_cast<char>(trail)});
  return all;
}

TEST(Transcoder, EveryCp932CharacterRoundTripsThroughUtf8) {
  const Cp932Repertoire all = AllCp932();
  ASSERT_GT(all.characters, 7900);  // JIS X 0208, the NEC and IBM rows, the user area, ASCII
  const std::string sjis = Convert(all.utf8, kUtf8, kShiftJis);
  EXPECT_EQ(sjis, all.sjis);
  EXPECT_EQ(Convert(sjis, kShiftJis, kUtf8), all.utf8);
  // And through every other output.
  for (const TextEncoding to : {kUtf8Bom, kUtf16Le, kUtf16Be})
    EXPECT_EQ(Convert(Convert(sjis, kShiftJis, to), to, kShiftJis), sjis) << EncodingName(to);
}

struct TwoWay {
  const char* jis;
  const char* cp932;
  const char* sjis;
  const char* jis_code;  // the two bytes of JIS X 0208, as ISO-2022-JP writes them
};
const TwoWay kTwoWay[] = {
    {"〜", "～", "\x81\x60", "!A"}, {"‖", "∥", "\x81\x61", "!B"},  {"−", "－", "\x81\x7C", "!]"},
    {"¢", "￠", "\x81\x91", "!q"},  {"£", "￡", "\x81\x92", "!r"}, {"¬", "￢", "\x81\xCA", "\"L"},
    {"—", "―", "\x81\x5C", "!="},
};

TEST(Transcoder, TwoWayCharactersEitherFormInChosenFormOut) {
  for (const TwoWayPair& pair : kTwoWayPairs) {
    EXPECT_EQ(TwoWayPartner(pair.cp932), pair.jis);
    EXPECT_EQ(TwoWayPartner(pair.jis), pair.cp932);
  }
  const TranscodeOptions jis{Unmappable::Error, UnicodeForms::Jis};
  for (const TwoWay& c : kTwoWay) {
    EXPECT_EQ(Convert(c.jis, kUtf8, kShiftJis), c.sjis) << c.jis;
    EXPECT_EQ(Convert(c.cp932, kUtf8, kShiftJis), c.sjis) << c.cp932;
    EXPECT_EQ(Convert(c.sjis, kShiftJis, kUtf8), c.cp932) << c.cp932;
    TranscodeReport report;
    EXPECT_EQ(Convert(c.sjis, kShiftJis, kUtf8, report, jis), c.jis) << c.jis;
    EXPECT_EQ(report.problem_count, 0);
    // The JIS encodings take the character whichever form Unicode gave it.
    const std::string code = c.jis_code;
    const std::string euc = {static_cast<char>(code[0] | 0x80), static_cast<char>(code[1] | 0x80)};
    const std::string iso = "\x1B$B" + code + "\x1B(B";
    EXPECT_EQ(Convert(c.sjis, kShiftJis, kEucJp), euc) << c.jis;
    EXPECT_EQ(Convert(c.sjis, kShiftJis, kIso2022Jp), iso) << c.jis;
    EXPECT_EQ(Convert(euc, kEucJp, kShiftJis), c.sjis) << c.jis;
    EXPECT_EQ(Convert(iso, kIso2022Jp, kShiftJis), c.sjis) << c.jis;
  }
}

TEST(Transcoder, AUnicodeRoundTripKeepsTheFormTheSourceUsed) {
  // Each of the seven in each form, through Shift-JIS and back to each Unicode encoding, with
  // the default forms and with the JIS ones: the source's form comes back either way.
  for (const TwoWay& c : kTwoWay) {
    for (const char* form : {c.jis, c.cp932}) {
      const std::string source = std::string("a") + form + "b\n";
      const struct {
        TextEncoding unicode;
        std::string input;
      } inputs[] = {
          {kUtf8, source},
          {kUtf8Bom, "\xEF\xBB\xBF" + source},
          {kUtf16Le, "\xFF\xFE" + Iconv(source, "UTF-16LE")},
          {kUtf16Be, "\xFE\xFF" + Iconv(source, "UTF-16BE")},
      };
      for (const auto& [unicode, input] : inputs) {
        TranscodeReport read;
        const std::string sjis = Convert(input, unicode, kShiftJis, read);
        EXPECT_EQ(MixedForms(read), 0);
        for (const UnicodeForms forms : {UnicodeForms::Cp932, UnicodeForms::Jis}) {
          TranscodeReport written;
          const TranscodeOptions keep = KeepSourceForms(read, {Unmappable::Error, forms});
          EXPECT_EQ(Convert(sjis, kShiftJis, unicode, written, keep), input)
              << form << " in " << EncodingName(unicode);
        }
      }
    }
  }
  // Both forms of one: written in the one `forms` says, and named; the others stay as they came.
  TranscodeReport read;
  const std::string sjis = Convert("〜～ − ¢", kUtf8, kShiftJis, read);
  EXPECT_EQ(MixedForms(read), 1u << 0);
  TranscodeReport written;
  EXPECT_EQ(Convert(sjis, kShiftJis, kUtf8, written, KeepSourceForms(read, {})), "～～ − ¢");
  // A source not in Unicode reports no form.
  Convert(Iconv("〜", "EUC-JP"), kEucJp, kShiftJis, read);
  EXPECT_EQ(read.jis_forms_read | read.cp932_forms_read, 0);
}

TEST(Transcoder, UnmappableCharacterStopsWithItsPlace) {
  // The yen sign and the overline would come back as backslash and tilde: no quiet loss.
  const std::string input = "あa\r\nいb😀c\n¥‾ｱ";
  TranscodeReport report;
  Convert(input, kUtf8, kShiftJis, report);
  ASSERT_EQ(report.problem_count, 3);
  const std::vector<std::tuple<std::int64_t, std::int64_t, char32_t>> expected = {
      {2, 3, U'\U0001F600'}, {3, 1, U'\u00A5'}, {3, 2, U'\u203E'}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TranscodeProblem& p = report.problems[i];
    EXPECT_EQ(p.kind, TranscodeProblem::Kind::Unmappable);
    EXPECT_EQ(std::tuple(p.line, p.column, p.character), expected[i]) << i;
  }
  EXPECT_EQ(report.replaced, 0);

  TranscodeReport geta;
  const std::string out = Convert(input, kUtf8, kShiftJis, geta, {Unmappable::Geta, {}});
  EXPECT_EQ(out,
            "\x82\xA0"
            "a\r\n\x82\xA2"
            "b\x81\xAC"
            "c\n\x81\xAC\x81\xAC\xB1");
  EXPECT_EQ(geta.problem_count, 3);
  EXPECT_EQ(geta.replaced, 3);
}

TEST(Transcoder, BytesThatAreNoCharacterAreProblemsToo) {
  struct Case {
    TextEncoding from;
    std::string input;
    std::vector<std::pair<std::string, std::int64_t>> bad;  // bytes and column, on line 1
  };
  const Case cases[] = {
      // An undefined pair, a byte that is no character, a lead byte before a line end.
      {kShiftJis,
       "a\x85\x40"
       "b\x80\xA0\x82",
       {{"\x85\x40", 2}, {"\x80", 4}, {"\xA0", 5}, {"\x82", 6}}},
      {kUtf8,
       "a\xE3\x81"
       "b\xFF\x80\xC0\xAF",
       {{"\xE3\x81", 2}, {"\xFF", 4}, {"\x80", 5}, {"\xC0", 6}, {"\xAF", 7}}},
      // A continuation byte more than its lead byte takes.
      {kUtf8,
       "a\xED\xA0\x8E\x8E"
       "b\xC2\xB0\x80",  // the degree sign, then one continuation byte more
       {{"\xED\xA0\x8E", 2}, {"\x8E", 3}, {"\x80", 6}}},
      // Beyond U+10FFFF, in four bytes and in five, and a surrogate.
      {kUtf8,
       "a\xF4\x90\x80\x80"
       "b\xF5\x80\x80\x80"
       "c\xF8\x88\x80\x80\x80"
       "d\xED\xA0\x80",
       {{"\xF4\x90\x80\x80", 2},
        {"\xF5", 4},
        {"\x80", 5},
        {"\x80", 6},
        {"\x80", 7},
        {"\xF8", 9},
        {"\x88", 10},
        {"\x80", 11},
        {"\x80", 12},
        {"\x80", 13},
        {"\xED\xA0\x80", 15}}},
      {kEucJp,
       "a\xA4"
       "b",
       {{"\xA4", 2}}},
      // A three-byte lead cut short takes no ASCII byte along.
      {kEucJp,
       "a\x8F\xA1"
       "b\x8F"
       "cd",
       {{"\x8F\xA1", 2}, {"\x8F", 4}}},
  };
  for (const Case& c : cases) {
    TranscodeReport report;
    Convert(c.input, c.from, c.from.encoding == Encoding::ShiftJis ? kUtf8 : kShiftJis, report);
    ASSERT_EQ(report.problems.size(), c.bad.size()) << EncodingName(c.from);
    for (std::size_t i = 0; i < c.bad.size(); ++i) {
      EXPECT_EQ(report.problems[i].kind, TranscodeProblem::Kind::Invalid);
      EXPECT_EQ(report.problems[i].bytes, c.bad[i].first) << EncodingName(c.from) << " " << i;
      EXPECT_EQ(report.problems[i].line, 1);
      EXPECT_EQ(report.problems[i].column, c.bad[i].second) << EncodingName(c.from) << " " << i;
    }
  }
  // A lead byte before a line end leaves the line end a line end.
  TranscodeReport report;
  EXPECT_EQ(Convert("\x82\nx", kShiftJis, kUtf8, report, {Unmappable::Geta, {}}), "〓\nx");
}

TEST(Transcoder, ListsTwentyProblemsAndCountsAll) {
  std::string input;
  for (int i = 0; i < 25; ++i) input += "x😀\n";
  TranscodeReport report;
  Convert(input, kUtf8, kShiftJis, report);
  EXPECT_EQ(report.problem_count, 25);
  ASSERT_EQ(report.problems.size(), kListedProblems);
  EXPECT_EQ(report.problems.back().line, 20);
  EXPECT_EQ(report.problems.back().column, 2);
}

TEST(Transcoder, WritesEachOutputWithItsMark) {
  const std::string sjis = Iconv(testing::kProse, "CP932");
  struct Case {
    TextEncoding to;
    std::string expected;
  };
  const Case cases[] = {
      {kUtf8, std::string(testing::kProse)},
      {kUtf8Bom, "\xEF\xBB\xBF" + std::string(testing::kProse)},
      {kUtf16Le, "\xFF\xFE" + Iconv(testing::kProse, "UTF-16LE")},
      {kUtf16Be, "\xFE\xFF" + Iconv(testing::kProse, "UTF-16BE")},
      {kEucJp, Iconv(testing::kProse, "EUC-JP")},
      {kIso2022Jp, Iconv(testing::kProse, "ISO-2022-JP")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(sjis, kShiftJis, c.to), c.expected) << EncodingName(c.to);
    EXPECT_EQ(Convert(c.expected, c.to, kShiftJis), sjis) << EncodingName(c.to);
  }
  // ISO-2022-JP as some writers use it, with half-width katakana, reads; it cannot be written.
  EXPECT_EQ(Convert("\x1B(I12\x1B(B", kIso2022Jp, kShiftJis), "\xB1\xB2");
  TranscodeReport report;
  Convert("\xB1", kShiftJis, kIso2022Jp, report);
  EXPECT_EQ(report.problem_count, 1);
  // The NEC special row is beyond plain ISO-2022-JP too.
  Convert("\x87\x40", kShiftJis, kIso2022Jp, report);
  EXPECT_EQ(report.problem_count, 1);
  EXPECT_EQ(Convert("\x87\x40", kShiftJis, kEucJp), "\xAD\xA1");
}

TEST(Transcoder, IsoJapaneseRomanIsShiftJisSingleBytes) {
  // ESC ( J designates JIS X 0201 Roman, whose 0x5C and 0x7E are the yen sign and the overline:
  // Shift-JIS's single bytes are that set, so they stay 0x5C and 0x7E, in whole and cut input.
  const std::string iso = "C:\x1B(J\\dir~1\x1B(B\\~\x1B$B!o\x1B(B\n";
  const std::string sjis = "C:\\dir~1\\~\x81\x8F\n";  // JIS X 0208's yen stays full-width
  EXPECT_EQ(Convert(iso, kIso2022Jp, kShiftJis), sjis);
  for (std::size_t step : {1, 2, 3}) {
    TranscodeReport report;
    EXPECT_EQ(ConvertInPieces(iso, kIso2022Jp, kShiftJis, step, report), sjis) << step;
    EXPECT_EQ(report.problem_count, 0) << step;
  }
  // Only ISO-2022-JP's Roman is the same set: a yen sign in Unicode still has no single byte.
  TranscodeReport report;
  Convert("\u00A5", kUtf8, kShiftJis, report);
  EXPECT_EQ(report.problem_count, 1);
}

TEST(Transcoder, PiecesOfAnySizeGiveTheSameResult) {
  const std::string text = std::string(testing::kProse) + std::string(testing::kHalfwidthKana) +
                           "〜‖😀\xFF";  // an unmappable and an invalid byte at the end
  struct Case {
    TextEncoding from;
    std::string input;
  };
  const std::string utf8 = std::string(testing::kProse) + "〜‖😀";
  const Case cases[] = {
      {kUtf8, text},
      {kUtf8, "x\xF4\x90\x80\x80" + text + "\xF8\x88\x80\x80\x80"},  // beyond U+10FFFF
      {kUtf8Bom, "\xEF\xBB\xBF" + text},
      {kUtf16Le, "\xFF\xFE" + Iconv(utf8, "UTF-16LE")},
      {kUtf16Be, "\xFE\xFF" + Iconv(utf8, "UTF-16BE")},
      {kEucJp, Iconv(testing::kProse, "EUC-JP") + "\xA4"},
      {kIso2022Jp, Iconv(testing::kProse, "ISO-2022-JP")},
  };
  for (const Case& c : cases) {
    TranscodeReport whole;
    const std::string expected = Convert(c.input, c.from, kShiftJis, whole);
    for (const std::size_t step : {1, 2, 3, 5, 4096}) {
      TranscodeReport report;
      EXPECT_EQ(ConvertInPieces(c.input, c.from, kShiftJis, step, report), expected)
          << EncodingName(c.from) << " in pieces of " << step;
      EXPECT_EQ(report.problem_count, whole.problem_count);
      ASSERT_EQ(report.problems.size(), whole.problems.size());
      for (std::size_t i = 0; i < whole.problems.size(); ++i) {
        EXPECT_EQ(report.problems[i].line, whole.problems[i].line);
        EXPECT_EQ(report.problems[i].column, whole.problems[i].column);
      }
    }
  }
}

TEST(Transcoder, MarkIsSkippedOnlyWhereItIs) {
  // A source said to have a mark but without one: its first bytes are text.
  EXPECT_EQ(Convert("ab", kUtf8Bom, kShiftJis), "ab");
  // Two bytes of the mark and then something else: bytes that are no character.
  TranscodeReport report;
  Convert(
      "\xEF\xBB"
      "a",
      kUtf8Bom, kShiftJis, report);
  EXPECT_EQ(report.problem_count, 1);
  // An empty text written with a mark is the mark alone; a text cut mid-character is a problem.
  EXPECT_EQ(Convert("", kShiftJis, kUtf8Bom), "\xEF\xBB\xBF");
  Convert("a\xE3\x81", kUtf8, kShiftJis, report);
  ASSERT_EQ(report.problem_count, 1);
  EXPECT_EQ(report.problems[0].bytes, "\xE3\x81");
}

}  // namespace
}  // namespace kuvane::encoding
