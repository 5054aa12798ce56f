// The character walk: a character carried across chunk boundaries, and every character
// conversion fed the text of a CR LF file as it stands, in runs cut anywhere and rewritten where
// it lies, against the same conversion in text mode: the CR LF pairs dropped, the text in the
// chunks of ReadChunk, each LF of the result written back as CR LF. Lead bytes, kana and marks
// meet the line ends here, on every kernel this processor runs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_cases.h"
#include "convert/case_conversion.h"
#include "convert/character_walk.h"
#include "convert/code_unification.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "kernel_walk.h"
#include "line_transform_runner.h"

namespace kuvane {
namespace {

using testing::Convert;
using testing::ConvertChunked;
using testing::ConvertPieces;
using testing::Factory;
using testing::Hex;
using testing::Kana;
using testing::Letters;
using testing::S;
using testing::Symbols;
using testing::Width;

// A character split by the chunk limit is judged whole.
TEST(CharacterWalk, CarriesACharacterAcrossChunks) {
  const std::string long_start(317, 'X');
  {
    auto lower = Letters(1)();
    EXPECT_EQ(Convert(*lower, {long_start + "\x83",
                               "\x41"
                               "B\n"}),
              std::string(317, 'x') +
                  "\x83\x41"
                  "b\n");
  }
  {
    auto widen = Width(0, 1, 0, 0, 0)();
    EXPECT_EQ(Hex(Convert(*widen, {S({'a', 0xB6}), S({0xDE, 0xCA}), S({0xDF})})),
              Hex(S({'a', 0x834B, 0x8370})));
    EXPECT_EQ(Hex(Convert(*Width(0, 1, 0, 0, 0)(), {S({0xB3}), S({0xDE})})),
              Hex(S({0x8345, 0xDE})));
  }
  // At the end of the input a lone lead byte is written as it stands, a waiting kana alone.
  EXPECT_EQ(Hex(Convert(*Letters(1)(), {"AB\x83"})), Hex("ab\x83"));
  EXPECT_EQ(Hex(Convert(*Width(0, 1, 0, 0, 0)(), {S({'a'}), S({0xB6})})), Hex(S({'a', 0x834A})));
  EXPECT_EQ(Hex(Convert(*Kana(0)(), {"\x83", "", "\x41"})), Hex(S({0x82A0})));
}

// Wherever the chunk boundaries fall, the output is the same as for the undivided text.
TEST(CharacterWalk, OutputDoesNotDependOnChunkBoundaries) {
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
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
      text.push_back(static_cast<char>(palette[random() % palette.size()]));
    for (const Factory& make : conversions) {
      auto whole = make();
      const std::string expected = Convert(*whole, {text});
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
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

// What text mode reads of a CR LF file: each CR before an LF dropped, a lone CR kept.
std::string TextModeOf(std::string_view raw) {
  std::string text;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    if (raw[k] == '\r' && k + 1 < raw.size() && raw[k + 1] == '\n') continue;
    text.push_back(raw[k]);
  }
  return text;
}

// What text mode writes: each LF as CR LF.
std::string CrLfOf(std::string_view text) {
  std::string raw;
  for (const char c : text) {
    if (c == '\n') raw.push_back('\r');
    raw.push_back(c);
  }
  return raw;
}

using testing::KernelWalk;

struct Conversion {
  std::string name;
  std::function<std::unique_ptr<LineTransform>()> make;
  // Every change keeps its size: the transform rewrites text where it lies.
  bool in_place;
  // A character conversion, also run on each kernel.
  std::function<std::unique_ptr<CharacterConversion>()> character;
};

template <typename T, typename Arg>
Conversion CharacterCase(std::string name, Arg arg, bool in_place) {
  auto make = [arg] { return std::make_unique<T>(arg); };
  return {std::move(name), make, in_place, make};
}

template <typename T, typename... Args>
Conversion OtherCase(std::string name, bool in_place, Args... args) {
  return {std::move(name), [args...] { return std::make_unique<T>(args...); }, in_place, {}};
}

std::vector<Conversion> Conversions() {
  using Symbols = std::array<std::int16_t, 7>;
  return {
      CharacterCase<WidthConversion>("width widen all", WidthGroupOptions{1, 1, 1, 1, 1}, false),
      CharacterCase<WidthConversion>("width narrow all", WidthGroupOptions{2, 2, 2, 2, 2}, false),
      CharacterCase<WidthConversion>("width mixed", WidthGroupOptions{1, 3, 0, 2, 0}, false),
      CharacterCase<WidthConversion>("width kana only", WidthGroupOptions{0, 1, 0, 0, 0}, false),
      CharacterCase<WidthConversion>("width none", WidthGroupOptions{}, true),
      CharacterCase<SymbolConversion>("symbols widen", Symbols{1, 1, 1, 1, 1, 1, 1}, false),
      CharacterCase<SymbolConversion>("symbols narrow", Symbols{2, 2, 2, 2, 2, 2, 2}, false),
      CharacterCase<SymbolConversion>("symbols mixed", Symbols{1, 2, 0, 1, 2, 0, 1}, false),
      CharacterCase<CaseConversion>("case upper", std::int16_t{0}, true),
      CharacterCase<CaseConversion>("case lower", std::int16_t{1}, true),
      CharacterCase<KanaConversion>("kana to hiragana", std::int16_t{0}, true),
      CharacterCase<KanaConversion>("kana to katakana", std::int16_t{1}, true),
      OtherCase<DashUnification>("dash after kana", false, std::uint8_t{kHyphenAfterKana}),
      OtherCase<DashUnification>("dash default", false, kDefaultDashRules),
      OtherCase<DashUnification>("dash all", false, std::uint8_t{7}),
      OtherCase<CodeUnification>("code unification", true),
      OtherCase<JisX0208Conversion>("jis half", false, AlnumWidth::Half),
      OtherCase<JisX0208Conversion>("jis full", false, AlnumWidth::Full),
  };
}

// Text whose lines are made of what the conversions treat differently, with CR LF line ends,
// lone CRs and NULs among them; now and then a line longer than a chunk.
std::string RandomRawText(std::mt19937& random, std::size_t size) {
  static const std::vector<std::string> kPieces = {"a",        "Z",        "7",
                                                   "-",        ",",        "\"",
                                                   " ",        "\t",       std::string(1, '\0'),
                                                   "\r",       "\r\n",     "\r\n",
                                                   "\xB6",     "\xCA",     "\xDE",
                                                   "\xDF",     "\xB0",     "\xA4",
                                                   "\x81",     "\x82",     "\x83",
                                                   "\x87",     "\xED",     "\xFA",
                                                   "\x82\xA0", "\x82\xA9", "\x83\x4A",
                                                   "\x83\x94", "\x82\x60", "\x82\x81",
                                                   "\x82\x4F", "\x81\x5B", "\x81\x5D",
                                                   "\x81\x7C", "\x81\x41", "\x87\x40",
                                                   "\x87\x90", "\xED\x40", "\xFA\x40",
                                                   "\xFA\x55", "\x88\x9F"};
  std::string text;
  while (text.size() < size) {
    if (random() % 40 == 0) text.append(std::string(300 + random() % 200, 'x'));
    text.append(kPieces[random() % kPieces.size()]);
  }
  return text;
}

struct Input {
  std::string name;
  std::string raw;
};

std::vector<Input> Inputs() {
  std::vector<Input> inputs = {
      {"lead byte before CR LF", "a\x81\r\nb\x82\r\n\x83\r\n"},
      {"vendor lead before CR LF", "\x87\r\n\xED\r\n\xFA\r\n\x87\x40\r\n"},
      {"lead byte before a lone CR", "\x82\r\r\nx\x81\rA\r\n"},
      {"kana before CR LF, mark after it", "\xB6\r\n\xDE\xCA\r\n\xDF\xB3\r\n\xDE"},
      {"kana before a lone CR", "\xB6\r\xDE\r\n\xCA\r\r\n\xDF"},
      {"marks after CR LF", "\r\n\xDE\xDF\r\n\xDE\r\n"},
      {"lone CRs", "a\rb\r\n\r\r\r\n\r"},
      {"NULs", std::string("\0\r\n\0a\0\x82\0\r\n", 10)},
      {"dashes beside line ends",
       "\x83\x4A-\r\n-1-\r\n2\r\n-3\xB6-\r\n\xB0\x82\x4F\x81\x5B\r\n"
       "\x82\x50\xB6\r\n\x81\x5B\x81\x5B"},
      {"letters and symbols", "Hello, World!\r\n\x82\x60\x82\x81 (x) [y]\r\n"},
      {"ends with a lead byte", "abc\r\n\x82"},
      {"ends with a kana", "abc\r\n\xB6"},
      {"ends with CR", "abc\r\nd\r"},
      {"ends without newline", "abc\r\ndef"},
      {"empty", ""},
  };
  std::mt19937 random(5);
  for (const std::size_t size : {100u, 700u, 5000u, 9000u}) {
    inputs.push_back({"random " + std::to_string(size), RandomRawText(random, size)});
  }
  return inputs;
}

// The text-mode result, the results of raw runs cut in three ways, and of the in-place rewrite,
// for one transform; `make` gives a fresh one for each.
void ExpectRawEqualsTextMode(const std::function<std::unique_ptr<LineTransform>()>& make,
                             bool in_place, const std::string& what, const Input& input) {
  SCOPED_TRACE(what + ", " + input.name);
  const std::string expected = CrLfOf(ConvertChunked(*make(), TextModeOf(input.raw)));
  ASSERT_EQ(make()->raw_text(), RawText::Runs);
  for (const std::size_t step :
       {std::size_t{1}, std::size_t{7}, std::size_t{64}, input.raw.size()}) {
    if (step == 0) continue;
    std::vector<std::string_view> runs;
    const std::string_view raw = input.raw;
    for (std::size_t at = 0; at < raw.size(); at += step) runs.push_back(raw.substr(at, step));
    EXPECT_EQ(Hex(ConvertPieces(*make(), runs)), Hex(expected)) << "runs of " << step;
  }
  // Whole, and line by line as a pass rewrites its runs of whole lines.
  std::string whole = input.raw;
  const auto rewrite = make();
  ASSERT_EQ(rewrite->RewriteInPlace(whole.data(), whole.size()), in_place);
  EXPECT_EQ(Hex(whole), Hex(in_place ? expected : input.raw));
  if (!in_place) return;
  std::string lines = input.raw;
  const auto by_line = make();
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t lf = lines.find('\n', at);
    const std::size_t end = lf == std::string::npos ? lines.size() : lf + 1;
    ASSERT_TRUE(by_line->RewriteInPlace(lines.data() + at, end - at));
    at = end;
  }
  EXPECT_EQ(Hex(lines), Hex(expected)) << "line by line";
}

TEST(RawRuns, EveryConversionGivesTheTextModeBytes) {
  for (const Conversion& conversion : Conversions()) {
    for (const Input& input : Inputs()) {
      ExpectRawEqualsTextMode(conversion.make, conversion.in_place, conversion.name, input);
    }
  }
}

bool WidensKana(const CharacterMap& map) {
  for (std::size_t b = 0; b < 256; ++b) {
    if (map.ByteOutput(static_cast<std::uint8_t>(b)).kind == CharacterMap::kKana) return true;
  }
  return false;
}

// Two character conversions composed give in one walk what their walks give in turn, in text
// mode and over raw runs, for every pair; only a map that widens kana is not composed.
TEST(RawRuns, ComposedMapsGiveWhatBothWalksGiveInTurn) {
  std::mt19937 random(21);
  const std::string raw = RandomRawText(random, 20000) + "\r\nx\x82";  // a lead byte last
  const std::string text = TextModeOf(raw);
  for (const Conversion& a : Conversions()) {
    if (!a.character) continue;
    for (const Conversion& b : Conversions()) {
      if (!b.character) continue;
      SCOPED_TRACE(a.name + ", then " + b.name);
      const auto first = a.character();
      const auto then = b.character();
      const std::optional<CharacterMap> both = ComposeMaps(first->map(), then->map());
      ASSERT_EQ(both.has_value(), !WidensKana(first->map()) && !WidensKana(then->map()));
      if (!both) continue;
      const std::string expected = ConvertChunked(*then, ConvertChunked(*first, text));
      CharacterConversion one(*both);
      EXPECT_EQ(Hex(ConvertChunked(one, text)), Hex(expected));
      CharacterConversion runs(*both);
      ASSERT_EQ(runs.raw_text(), RawText::Runs);
      const std::string_view view = raw;
      EXPECT_EQ(Hex(ConvertPieces(runs, {view.substr(0, 4097), view.substr(4097)})),
                Hex(CrLfOf(expected)));
    }
  }
}

// A piece of a file is far longer than the walk takes at once: the same bytes, whole or in
// runs cut off anywhere.
TEST(RawRuns, APieceLongerThanTheWalkTakesAtOnce) {
  std::mt19937 random(13);
  const std::string raw = RandomRawText(random, 300000);
  for (const Conversion& conversion : Conversions()) {
    SCOPED_TRACE(conversion.name);
    const std::string expected = CrLfOf(ConvertChunked(*conversion.make(), TextModeOf(raw)));
    EXPECT_EQ(ConvertPieces(*conversion.make(), {raw}), expected);
    const std::string_view view = raw;
    EXPECT_EQ(ConvertPieces(*conversion.make(), {view.substr(0, 65537), view.substr(65537, 131071),
                                                 view.substr(196608)}),
              expected);
    std::string rewritten = raw;
    if (conversion.make()->RewriteInPlace(rewritten.data(), rewritten.size())) {
      EXPECT_EQ(rewritten, expected);
    }
  }
}

// The characters left for want of a JIS X 0208 form are counted alike, a lead byte before a
// line end among them.
TEST(RawRuns, JisX0208CountsWhatItKeepsAsInTextMode) {
  std::mt19937 random(9);
  const std::string raw = RandomRawText(random, 3000) + "\xFA\x5C\r\n\xFA\r\n\xFA\x5C";
  JisX0208Conversion text_mode(AlnumWidth::Half);
  ConvertChunked(text_mode, TextModeOf(raw));
  ASSERT_GT(text_mode.unconverted(), 0);
  for (const std::size_t step : {std::size_t{1}, std::size_t{5}, raw.size()}) {
    JisX0208Conversion runs(AlnumWidth::Half);
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < raw.size(); at += step) {
      pieces.push_back(std::string_view(raw).substr(at, step));
    }
    ConvertPieces(runs, pieces);
    EXPECT_EQ(runs.unconverted(), text_mode.unconverted()) << "runs of " << step;
  }
}

class RawRunsOnKernel : public ::testing::TestWithParam<const BlockKernel*> {};

INSTANTIATE_TEST_SUITE_P(Kernels, RawRunsOnKernel,
                         ::testing::ValuesIn(AvailableBlockKernels().begin(),
                                             AvailableBlockKernels().end()),
                         [](const ::testing::TestParamInfo<const BlockKernel*>& info) {
                           return std::string(info.param->name);
                         });

TEST_P(RawRunsOnKernel, EveryCharacterConversionGivesTheTextModeBytes) {
  for (const Conversion& conversion : Conversions()) {
    if (!conversion.character) continue;
    const std::shared_ptr<CharacterConversion> owner = conversion.character();
    const BlockKernel& kernel = *GetParam();
    const auto make = [&] { return std::make_unique<KernelWalk>(owner->map(), kernel); };
    for (const Input& input : Inputs()) {
      ExpectRawEqualsTextMode(make, conversion.in_place, conversion.name, input);
    }
  }
}

// Letter case patches whole runs of single bytes: every letter at each place around the
// kernels' pieces, the blocks and the batches of blocks, with lead bytes and line ends beside.
TEST_P(RawRunsOnKernel, InPlaceLettersAtEveryPlace) {
  std::string line;
  for (char c = 'A'; c <= 'Z'; ++c) line += {c, '\x88', c, static_cast<char>(c + 0x20), '\r'};
  line += "\r\n";
  for (const std::int16_t mode : {0, 1}) {
    CaseConversion conversion(mode);
    for (std::size_t shift = 0; shift < 70; ++shift) {
      std::string raw = std::string(shift, '\x81') + "\r\n";
      while (raw.size() < 4200) raw += line;
      raw += "z\x82";
      std::string rewritten = raw;
      KernelWalk walk(conversion.map(), *GetParam());
      ASSERT_TRUE(walk.RewriteInPlace(rewritten.data(), rewritten.size()));
      const std::string expected = CrLfOf(ConvertChunked(conversion, TextModeOf(raw)));
      ASSERT_EQ(Hex(rewritten), Hex(expected)) << "mode " << mode << ", shift " << shift;
    }
  }
}

// A map that touches a line end, or lets a line end change a neighbour, is not walked over CR
// LF text.
TEST(RawRuns, AMapThatTouchesALineEndTakesTextModeOnly) {
  EXPECT_EQ(CharacterWalk(CharacterMap()).raw_text(), RawText::Runs);
  const std::vector<std::function<void(CharacterMap&)>> rules = {
      [](CharacterMap& map) { map.MapByte('\n', ' '); },
      [](CharacterMap& map) { map.MapByte('\r', 0x8140); },
      [](CharacterMap& map) { map.MapByte('a', '\n'); },
      [](CharacterMap& map) { map.MapByte('a', 0x810D); },
      [](CharacterMap& map) { map.MapCode(0x810A, 0x8140); },
      [](CharacterMap& map) { map.MapCode(0x820D, "a"); },
      [](CharacterMap& map) { map.MapCode(0x8140, "\r"); },
      [](CharacterMap& map) { map.MapKanaWidening('\r', 0x8340, true, false); },
  };
  for (std::size_t r = 0; r < rules.size(); ++r) {
    CharacterMap map;
    rules[r](map);
    EXPECT_EQ(CharacterWalk(map).raw_text(), RawText::No) << "rule " << r;
  }
}

// The in-place rewrite refuses what it cannot do where the text lies, and leaves it alone.
TEST(RawRuns, InPlaceRefusesChangesOfSizeAndAHeldByte) {
  WidthConversion width(WidthGroupOptions{1, 1, 1, 1, 1});
  std::string text = "abc\r\n";
  EXPECT_FALSE(width.RewriteInPlace(text.data(), text.size()));
  EXPECT_EQ(text, "abc\r\n");

  CaseConversion upper(0);
  testing::StringSink sink;
  PassOutput out(sink);
  upper.Chunk("x\x82", out);  // the lead byte waits for its trail byte
  EXPECT_FALSE(upper.RewriteInPlace(text.data(), text.size()));
  EXPECT_EQ(text, "abc\r\n");
  upper.Chunk("\x9F", out);
  upper.Finish(out);
  EXPECT_TRUE(upper.RewriteInPlace(text.data(), text.size()));
  EXPECT_EQ(text, "ABC\r\n");
  EXPECT_EQ(sink.bytes, "X\x82\x9F");
}

}  // namespace
}  // namespace kuvane
