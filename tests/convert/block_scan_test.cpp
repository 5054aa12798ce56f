// The block scan of the character walk against the character-by-character walk it replaces, on
// random text with long runs of lead-range bytes, chunks of every size and every conversion,
// once with each kernel this processor runs.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {
namespace {

class StringSink final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

template <typename Walker>
std::string Walk(Walker& walker, const std::string& text, const std::vector<std::size_t>& cuts) {
  StringSink sink;
  PassOutput out(sink);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    walker.Chunk(std::string_view(text).substr(from, cut - from), out);
    from = cut;
  }
  walker.Chunk(std::string_view(text).substr(from), out);
  walker.Finish(out);
  return sink.bytes;
}

// Bytes that the conversions treat differently: letters, digits, symbols, half-width kana and
// marks, the lead bytes of the mapped pages and others, trail bytes that look like letters.
std::string RandomText(std::mt19937& random, std::size_t size) {
  static constexpr std::array<std::uint8_t, 30> kSingles = {
      'a',  'Z',  'm',  '0',  '9',  ',',  '.',  '"',  '`',  '\\', '@',  '~',  ' ',  '\n', 0x00,
      0x7F, 0x80, 0xA0, 0xA1, 0xA5, 0xA6, 0xB0, 0xB3, 0xB6, 0xCA, 0xDC, 0xDE, 0xDF, 0xFD, 0xFF};
  static constexpr std::array<std::uint8_t, 8> kLeads = {0x81, 0x82, 0x83, 0x84,
                                                         0x88, 0x9F, 0xE0, 0xFC};
  std::string text;
  while (text.size() < size) {
    const unsigned kind = random() % 4;
    if (kind == 0) {
      text.push_back(static_cast<char>(kSingles[random() % kSingles.size()]));
    } else if (kind == 1) {
      // A run of lead-range bytes of any length: its characters pair up from its start.
      for (unsigned k = random() % 9; k > 0; --k)
        text.push_back(static_cast<char>(kLeads[random() % kLeads.size()]));
    } else {
      // A character of a mapped page: hiragana, katakana, full-width letters, symbols.
      text.push_back(static_cast<char>(0x81 + random() % 3));
      text.push_back(static_cast<char>(0x40 + random() % 0xBD));
    }
  }
  text.resize(size);
  return text;
}

using Make = std::function<std::unique_ptr<CharacterConversion>()>;

class BlockScan : public ::testing::TestWithParam<const BlockKernel*> {
 protected:
  const BlockKernel& kernel() const { return *GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, BlockScan,
                         ::testing::ValuesIn(AvailableBlockKernels().begin(),
                                             AvailableBlockKernels().end()),
                         [](const ::testing::TestParamInfo<const BlockKernel*>& info) {
                           return std::string(info.param->name);
                         });

TEST(BlockKernels, ThePlainKernelAndTheBaselineOfTheProcessorAreOffered) {
  const auto kernels = AvailableBlockKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.front()->name, "plain");
  EXPECT_EQ(&FastestBlockKernel(), kernels.back());
#if defined(__x86_64__)
  ASSERT_GE(kernels.size(), 2u);
  EXPECT_EQ(kernels[1]->name, "sse2");
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("popcnt");
  ASSERT_EQ(kernels.size(), avx2 ? 3u : 2u);
  if (avx2) {
    EXPECT_EQ(kernels[2]->name, "avx2");
  }
#endif
}

TEST_P(BlockScan, EqualsTheCharacterWalk) {
  const std::vector<Make> conversions = {
      [] {
        return std::make_unique<WidthConversion>(WidthGroupOptions{1, 1, 1, 1, 1});
      },
      [] {
        return std::make_unique<WidthConversion>(WidthGroupOptions{2, 2, 2, 2, 2});
      },
      [] {
        return std::make_unique<WidthConversion>(WidthGroupOptions{1, 3, 0, 2, 0});
      },
      [] {
        return std::make_unique<WidthConversion>(WidthGroupOptions{0, 0, 0, 0, 0});
      },
      [] {
        return std::make_unique<SymbolConversion>(std::array<std::int16_t, 7>{1, 1, 1, 1, 1, 1, 1});
      },
      [] {
        return std::make_unique<SymbolConversion>(std::array<std::int16_t, 7>{2, 2, 2, 2, 2, 2, 2});
      },
      [] {
        return std::make_unique<SymbolConversion>(std::array<std::int16_t, 7>{1, 2, 0, 1, 2, 0, 1});
      },
      [] { return std::make_unique<CaseConversion>(0); },
      [] { return std::make_unique<CaseConversion>(1); },
      [] { return std::make_unique<KanaConversion>(0); },
      [] { return std::make_unique<KanaConversion>(1); },
  };
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomText(random, 1 + random() % 400);
    // Chunks of up to 200 bytes, a few of them empty or a single byte.
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0;;) {
      const unsigned step = random() % 5 == 0 ? random() % 2 : random() % 200;
      if (at + step >= text.size()) break;
      at += step;
      cuts.push_back(at);
    }
    for (std::size_t c = 0; c < conversions.size(); ++c) {
      auto conversion = conversions[c]();
      CharacterWalk reference(conversion->map(), CharacterWalk::Scan::ByCharacter);
      const std::string expected = Walk(reference, text, cuts);
      CharacterWalk blocks(conversion->map(), CharacterWalk::Scan::Blocks, kernel());
      ASSERT_EQ(Walk(blocks, text, cuts), expected) << "conversion " << c << ", round " << round;
      CharacterWalk whole(conversion->map(), CharacterWalk::Scan::Blocks, kernel());
      ASSERT_EQ(Walk(whole, text, {}), expected) << "conversion " << c << ", round " << round;
    }
  }
}

// Maps no conversion makes: random rules of every kind, so that the filter's ranges, its
// joining of runs and its test for one delta per range meet maps they were not written for.
TEST_P(BlockScan, RandomMapsEqualTheCharacterWalk) {
  std::mt19937 random(23);
  for (int round = 0; round < 200; ++round) {
    CharacterMap map;
    // Every other map keeps every character's size, as the in-place rewrite needs.
    const bool same_size = round % 2 == 0;
    const unsigned rules = random() % 12;
    for (unsigned r = 0; r < rules; ++r) {
      const auto byte = static_cast<std::uint8_t>(random() % 256);
      const auto code = static_cast<SjisCode>(0x8140 + random() % (3 * 256 - 0x40));
      switch (random() % (same_size ? 3 : 4)) {
        case 0:
          map.MapByte(byte, static_cast<SjisCode>(same_size ? random() % 256 : code));
          break;
        case 1:
          // Runs of bytes moved by one amount, or by two.
          for (unsigned k = 0; k < 1 + random() % 8; ++k) {
            map.MapByte(static_cast<std::uint8_t>(byte + k),
                        static_cast<std::uint8_t>(byte + k + (k % 3 == 2 ? 2 : 1)));
          }
          break;
        case 2:
          map.MapCode(code, static_cast<SjisCode>(same_size ? code + 1 : random() % 256));
          break;
        default:
          map.MapKanaWidening(byte, code, random() % 2, random() % 2);
          break;
      }
    }
    const std::string text = RandomText(random, 1 + random() % 300);
    const std::vector<std::size_t> cuts = {text.size() / 3, text.size() / 2};
    CharacterWalk reference(map, CharacterWalk::Scan::ByCharacter);
    CharacterWalk blocks(map, CharacterWalk::Scan::Blocks, kernel());
    ASSERT_EQ(Walk(blocks, text, cuts), Walk(reference, text, cuts)) << "round " << round;
    // Rewritten where it lies, as the whole text walked; a map that may change a size, left
    // alone.
    std::string rewritten = text;
    CharacterWalk in_place(map, CharacterWalk::Scan::Blocks, kernel());
    const bool rewrote = in_place.RewriteInPlace(rewritten.data(), rewritten.size());
    if (same_size) {
      ASSERT_TRUE(rewrote) << "round " << round;
    }
    CharacterWalk whole(map, CharacterWalk::Scan::ByCharacter);
    ASSERT_EQ(rewritten, rewrote ? Walk(whole, text, {}) : text) << "round " << round;
  }
}

// Letter case rewrites the single-byte letters of a block sixteen at once: every letter, as a
// character and as the trail byte of one, at each place around the pieces' and the block's
// edges, in chunks cut there too.
TEST_P(BlockScan, LettersAtEveryPlaceOfABlock) {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c)
    letters += {c, c, '\x88', c, '\x82', static_cast<char>(c + 0x20)};
  for (char c = 'a'; c <= 'z'; ++c) letters += {c, '\x9F', c, '\x82', static_cast<char>(c + 0x21)};
  for (const std::int16_t mode : {0, 1}) {
    for (std::size_t shift = 0; shift < 70; ++shift) {
      const std::string text = std::string(shift, '\x81') + letters;
      for (const std::vector<std::size_t>& cuts :
           std::vector<std::vector<std::size_t>>{{}, {shift}, {63}, {64, 65}, {15, 31, 47}}) {
        CaseConversion conversion(mode);
        CharacterWalk reference(conversion.map(), CharacterWalk::Scan::ByCharacter);
        const std::string expected = Walk(reference, text, cuts);
        CharacterWalk blocks(conversion.map(), CharacterWalk::Scan::Blocks, kernel());
        ASSERT_EQ(Walk(blocks, text, cuts), expected) << "mode " << mode << ", shift " << shift;
      }
    }
  }
}

}  // namespace
}  // namespace kuvane
