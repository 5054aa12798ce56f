// The four character conversions with every option value over arbitrary bytes. Properties:
// - a character that no selected group covers is written back as it was, wherever it stands;
// - with every option 0 a conversion returns its input;
// - on text without full-width letters, digits, symbols or katakana, narrowing after widening
//   gives the text back;
// - the result does not depend on where the chunks end;
// - the block scan gives the character-by-character walk's bytes with every kernel;
// - the text's CR LF form, in runs cut anywhere or rewritten where it lies, gives the CR LF form
//   of the text-mode result, with each kernel;
// - two maps composed give what walks of the two give in turn.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "convert/case_conversion.h"
#include "convert/character_walk.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "fuzz_support.h"
#include "kernel_walk.h"
#include "platform/shift_jis.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

// The characters of `bytes`: a lead byte takes the byte after it, whatever that is.
std::vector<std::string_view> CharactersOf(std::string_view bytes) {
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = IsLeadByte(bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
    chars.push_back(bytes.substr(i, n));
    i += n;
  }
  return chars;
}

unsigned Code(std::string_view c) {
  const auto b0 = static_cast<unsigned char>(c[0]);
  return c.size() == 1 ? b0 : b0 * 256u + static_cast<unsigned char>(c[1]);
}

bool In(unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

using Covers = std::function<bool(std::string_view)>;

Covers WidthCovers(const WidthGroupOptions& o) {
  return [o](std::string_view ch) {
    const unsigned c = Code(ch);
    const bool one = ch.size() == 1;
    if ((o.hiragana == 1 || o.hiragana == 2) && In(c, 0x829F, 0x82F1)) return true;
    // Widening kana may take the voicing mark after it along.
    if (o.katakana == 1 && one && In(c, 0xA6, 0xDF)) return true;
    if ((o.katakana == 2 || o.katakana == 3) && (c == 0x815B || In(c, 0x8340, 0x8393))) return true;
    if (o.alpha == 1 && one && (In(c, 'A', 'Z') || In(c, 'a', 'z'))) return true;
    if (o.alpha == 2 && (In(c, 0x8260, 0x8279) || In(c, 0x8281, 0x829A))) return true;
    if (o.digit == 1 && one && In(c, '0', '9')) return true;
    if (o.digit == 2 && In(c, 0x824F, 0x8258)) return true;
    if (o.other == 1 && one &&
        (In(c, 0x21, 0x2F) || In(c, 0x3A, 0x40) || In(c, 0x5B, 0x60) || In(c, 0x7B, 0x7E) ||
         In(c, 0xA1, 0xA5))) {
      return true;
    }
    if (o.other == 2 && In(c, 0x8141, 0x81AC) && c != 0x817F && c != 0x815B) return true;
    return false;
  };
}

// The seven symbol groups' pairs: single byte and full-width code.
constexpr std::array<std::array<std::array<unsigned, 2>, 11>, 7> kSymbolPairs = {{
    {{{0xA4, 0x8141}, {0x2C, 0x8143}, {0x2E, 0x8144}, {0xA1, 0x8142}}},
    {{{0x22, 0x8168}, {0x27, 0x8166}, {0x60, 0x814D}}},
    {{{0x3B, 0x8147}, {0x3A, 0x8146}, {0xA5, 0x8145}}},
    {{{0x3C, 0x8183},
      {0x3E, 0x8184},
      {0x28, 0x8169},
      {0x29, 0x816A},
      {0x7B, 0x816F},
      {0x7D, 0x8170},
      {0x5B, 0x816D},
      {0x5D, 0x816E},
      {0xA2, 0x8175},
      {0xA3, 0x8176}}},
    {{{0x2B, 0x817B}, {0x2D, 0x817C}, {0x2A, 0x8196}, {0x2F, 0x815E}, {0x3D, 0x8181}}},
    {{{0x21, 0x8149},
      {0x23, 0x8194},
      {0x24, 0x8190},
      {0x25, 0x8193},
      {0x26, 0x8195},
      {0x5E, 0x814F},
      {0x5C, 0x818F},
      {0x3F, 0x8148},
      {0x7C, 0x8162},
      {0x5F, 0x8151},
      {0x7E, 0x8150}}},
    {{{0xB0, 0x815B}}},
}};

Covers SymbolCovers(const std::array<std::int16_t, 7>& o) {
  return [o](std::string_view ch) {
    const unsigned c = Code(ch);
    for (std::size_t g = 0; g < 7; ++g) {
      for (const auto& pair : kSymbolPairs[g]) {
        if (pair[1] == 0) continue;
        if (o[g] == 1 && ch.size() == 1 && c == pair[0]) return true;
        if (o[g] == 2 && c == pair[1]) return true;
      }
    }
    return false;
  };
}

Covers CaseCovers(std::int16_t mode) {
  return [mode](std::string_view ch) {
    const unsigned c = Code(ch);
    if (mode == 0) return (ch.size() == 1 && In(c, 'a', 'z')) || In(c, 0x8281, 0x829A);
    return (ch.size() == 1 && In(c, 'A', 'Z')) || In(c, 0x8260, 0x8279);
  };
}

Covers KanaCovers(std::int16_t mode) {
  return [mode](std::string_view ch) {
    const unsigned c = Code(ch);
    return mode == 0 ? In(c, 0x8340, 0x8393) : In(c, 0x829F, 0x82F1);
  };
}

using Make = std::function<std::unique_ptr<LineTransform>()>;

std::string Convert(const Make& make, std::string_view bytes) {
  auto transform = make();
  return RunTransform(*transform, bytes).bytes;
}

// The same transform fed the text in pieces that end anywhere, not only where chunks do.
std::string ConvertInPieces(const Make& make, std::string_view bytes, std::size_t step) {
  auto transform = make();
  StringSink sink;
  PassOutput out(sink);
  for (std::size_t i = 0; i < bytes.size(); i += step) transform->Chunk(bytes.substr(i, step), out);
  transform->Finish(out);
  return sink.bytes;
}

// Uncovered characters stand as they are; each run of covered ones converts as it would alone.
void CheckUncoveredStay(const Make& make, const Covers& covers, std::string_view bytes) {
  const std::string whole = Convert(make, bytes);
  std::string expected;
  std::string run;
  for (std::string_view ch : CharactersOf(bytes)) {
    if (covers(ch)) {
      run.append(ch);
      continue;
    }
    if (!run.empty()) expected += Convert(make, run);
    run.clear();
    expected.append(ch);
  }
  if (!run.empty()) expected += Convert(make, run);
  FUZZ_CHECK(whole == expected);
}

// `map` walked over `bytes` in pieces of `step` bytes.
std::string Walk(const CharacterMap& map, CharacterWalk::Scan scan, const BlockKernel& kernel,
                 std::string_view bytes, std::size_t step) {
  CharacterWalk walk(map, scan, kernel);
  StringSink sink;
  PassOutput out(sink);
  for (std::size_t i = 0; i < bytes.size(); i += step) walk.Chunk(bytes.substr(i, step), out);
  walk.Finish(out);
  return sink.bytes;
}

using testing::KernelWalk;

void CheckEveryKernel(const CharacterMap& map, std::string_view bytes, std::size_t step) {
  for (const std::size_t piece : {step, bytes.size() + 1}) {
    const std::string expected =
        Walk(map, CharacterWalk::Scan::ByCharacter, ChosenBlockKernel(), bytes, piece);
    for (const BlockKernel* kernel : AvailableBlockKernels()) {
      FUZZ_CHECK(Walk(map, CharacterWalk::Scan::Blocks, *kernel, bytes, piece) == expected);
    }
  }
  // Every conversion leaves the line ends alone. The kernel for the CR LF runs goes with the
  // input, so that the fuzzer meets each of them at a third of the cost.
  FUZZ_CHECK(CharacterWalk(map).raw_text() == RawText::Runs);
  const auto kernels = AvailableBlockKernels();
  const BlockKernel& kernel = *kernels[step % kernels.size()];
  CheckRawRuns([&] { return std::make_unique<KernelWalk>(map, kernel); }, bytes, step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  WidthGroupOptions width;
  width.hiragana = in.Option();
  width.katakana = in.Option();
  width.alpha = in.Option();
  width.digit = in.Option();
  width.other = in.Option();
  std::array<std::int16_t, 7> symbols{};
  for (std::int16_t& s : symbols) s = in.Option();
  const std::int16_t case_mode = in.Option();
  const std::int16_t kana_mode = in.Option();
  const std::size_t step = 1 + in.Byte() % 16;
  const std::string_view text = in.Rest();

  const Make make_width = [&] { return std::make_unique<WidthConversion>(width); };
  const Make make_symbol = [&] { return std::make_unique<SymbolConversion>(symbols); };
  const Make make_case = [&] { return std::make_unique<CaseConversion>(case_mode); };
  const Make make_kana = [&] { return std::make_unique<KanaConversion>(kana_mode); };

  CheckUncoveredStay(make_width, WidthCovers(width), text);
  CheckUncoveredStay(make_symbol, SymbolCovers(symbols), text);
  CheckUncoveredStay(make_case, CaseCovers(case_mode), text);
  CheckUncoveredStay(make_kana, KanaCovers(kana_mode), text);

  for (const Make* make : {&make_width, &make_symbol, &make_case, &make_kana}) {
    FUZZ_CHECK(ConvertInPieces(*make, text, step) == Convert(*make, text));
    CheckRawRuns(*make, text, step);
  }
  CheckEveryKernel(WidthConversion(width).map(), text, 16 * step + step);
  CheckEveryKernel(SymbolConversion(symbols).map(), text, 16 * step + step);
  CheckEveryKernel(CaseConversion(case_mode).map(), text, 16 * step + step);
  CheckEveryKernel(KanaConversion(kana_mode).map(), text, 16 * step + step);

  // One ordered pair of the four maps an input, chosen by its step byte: composing is costly
  // next to the walks above.
  const CharacterMap maps[] = {WidthConversion(width).map(), SymbolConversion(symbols).map(),
                               CaseConversion(case_mode).map(), KanaConversion(kana_mode).map()};
  const CharacterMap& first = maps[step % 4];
  const CharacterMap& then = maps[(step / 4) % 4];
  if (const std::optional<CharacterMap> both = ComposeMaps(first, then)) {
    const std::string in_turn =
        Convert([&] { return std::make_unique<CharacterConversion>(then); },
                Convert([&] { return std::make_unique<CharacterConversion>(first); }, text));
    FUZZ_CHECK(Convert([&] { return std::make_unique<CharacterConversion>(*both); }, text) ==
               in_turn);
  }

  FUZZ_CHECK(Convert([] { return std::make_unique<WidthConversion>(WidthGroupOptions{}); }, text) ==
             text);
  FUZZ_CHECK(
      Convert([] { return std::make_unique<SymbolConversion>(std::array<std::int16_t, 7>{}); },
              text) == text);

  // Narrowing after widening: drop every full-width letter, digit, symbol and katakana first.
  std::string plain;
  for (std::string_view ch : CharactersOf(text)) {
    const unsigned c = Code(ch);
    if (ch.size() == 2 &&
        (In(c, 0x8141, 0x81AC) || In(c, 0x824F, 0x8258) || In(c, 0x8260, 0x8279) ||
         In(c, 0x8281, 0x829A) || In(c, 0x8340, 0x8396))) {
      continue;
    }
    plain.append(ch);
  }
  const WidthGroupOptions widen{0, 1, 1, 1, 1};
  const WidthGroupOptions narrow{0, 2, 2, 2, 2};
  const std::string wide = Convert([&] { return std::make_unique<WidthConversion>(widen); }, plain);
  FUZZ_CHECK(Convert([&] { return std::make_unique<WidthConversion>(narrow); }, wide) == plain);
  std::array<std::int16_t, 7> widen_symbols;
  std::array<std::int16_t, 7> narrow_symbols;
  widen_symbols.fill(1);
  narrow_symbols.fill(2);
  const std::string wide_symbols =
      Convert([&] { return std::make_unique<SymbolConversion>(widen_symbols); }, plain);
  FUZZ_CHECK(Convert([&] { return std::make_unique<SymbolConversion>(narrow_symbols); },
                     wide_symbols) == plain);
  return 0;
}
