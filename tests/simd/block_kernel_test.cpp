// The block scan of the character walk against the character-by-character walk it replaces, on
// random text with long runs of lead-range bytes, chunks of every size and every conversion,
// once with each kernel this processor runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bytes_before_a_hole.h"
#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "kernel_order.h"
#include "pass/transform.h"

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
  testing::ExpectTheKernelsOfThisProcessor(AvailableBlockKernels());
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

// The in-place rewrite of `text` under `map` with `kernel`, as the whole text walked.
std::string RewrittenInPlace(const CharacterMap& map, const BlockKernel& kernel,
                             const std::string& text) {
  std::string rewritten = text;
  CharacterWalk in_place(map, CharacterWalk::Scan::Blocks, kernel);
  EXPECT_TRUE(in_place.RewriteInPlace(rewritten.data(), rewritten.size()));
  return rewritten;
}

// Each kernel's patch against the plain one on the same bytes, starts and bits: kana and
// full-width letters and the trail bytes around their runs, at every place of the pieces, in
// data of every size up to a few blocks within a buffer whose bytes around it must stay.
TEST_P(BlockScan, PatchEqualsThePlainKernel) {
  static constexpr std::array<std::uint8_t, 24> kTrails = {
      0x00, 0x05, 0x3F, 0x40, 0x41, 0x5F, 0x60, 0x79, 0x7A, 0x7E, 0x7F, 0x80,
      0x81, 0x93, 0x94, 0x9A, 0x9B, 0x9E, 0x9F, 0xDD, 0xDE, 0xF1, 0xF2, 0xFC};
  static constexpr std::array<std::uint8_t, 6> kSingles = {'a', 'Z', 'q', ' ', 0xB1, 0x00};
  std::mt19937 random(31);
  // Besides kana and letter case, a map whose run takes trail byte 0x00, as the byte after a
  // piece that ends the data would read if it were taken for one.
  CharacterMap from_zero;
  for (SjisCode code = 0x8200; code <= 0x8210; ++code) {
    from_zero.MapCode(code, static_cast<SjisCode>(code + 0x101));
  }
  for (const std::int16_t mode : {0, 1}) {
    const KanaConversion kana(mode);
    const CaseConversion letters(mode);
    for (const CharacterMap* map :
         std::initializer_list<const CharacterMap*>{&kana.map(), &letters.map(), &from_zero}) {
      const BlockFilter filter = BuildBlockFilter(*map);
      for (std::size_t size = 1; size <= 3 * kBlockBytes + 5; ++size) {
        for (int round = 0; round < 4; ++round) {
          // Characters one after another: single bytes, pairs of the mapped pages, and lead
          // bytes followed by lead bytes, which begin a pair whose trail byte is a lead byte.
          std::string data;
          std::array<std::uint64_t, 4> starts{};
          std::array<std::uint64_t, 4> bits{};
          while (data.size() < size) {
            const std::size_t at = data.size();
            starts[at / kBlockBytes] |= std::uint64_t{1} << (at % kBlockBytes);
            const unsigned kind = random() % 5;
            if (kind == 0) {
              data.push_back(static_cast<char>(kSingles[random() % kSingles.size()]));
              continue;
            }
            const auto lead = static_cast<std::uint8_t>(kind == 4 ? 0x81 : 0x81 + kind % 3);
            const std::uint8_t trail = kind == 4 ? 0x82 : kTrails[random() % kTrails.size()];
            data.push_back(static_cast<char>(lead));
            data.push_back(static_cast<char>(trail));
            // The caller looks up a lead byte whose trail byte the map may change.
            for (std::size_t r = 0; r < filter.pair_count; ++r) {
              if (filter.pairs[r].lead == lead && filter.pairs[r].trail.Contains(trail)) {
                bits[at / kBlockBytes] |= std::uint64_t{1} << (at % kBlockBytes);
              }
            }
          }
          data.resize(size);  // a pair may be cut: its lead byte ends the data
          const std::string guard(40, '\x82');
          std::string expected = guard + data + guard;
          std::array<std::uint64_t, 4> expected_bits = bits;
          kPlainBlockKernel.patch(filter, expected.data() + guard.size(), size, starts.data(),
                                  expected_bits.data());
          std::string patched = guard + data + guard;
          std::array<std::uint64_t, 4> patched_bits = bits;
          kernel().patch(filter, patched.data() + guard.size(), size, starts.data(),
                         patched_bits.data());
          ASSERT_EQ(patched, expected) << "mode " << mode << ", size " << size;
          ASSERT_EQ(patched_bits, expected_bits) << "mode " << mode << ", size " << size;
        }
      }
    }
  }
}

// Kana and full-width letters at every place of a 16, 32 and 64-byte step: a lead byte in a
// step's last lane with its trail byte in the next, trail bytes just outside each run, pairs
// whose lead byte is the trail byte of the character before, and a lead byte ending the text;
// walked in chunks cut there and rewritten where they lie.
TEST_P(BlockScan, PairsAtEveryPlaceOfAStep) {
  std::string pairs;
  for (const std::uint8_t trail : {0x3F, 0x40, 0x5F, 0x60, 0x79, 0x7A, 0x7E, 0x7F, 0x80, 0x81,
                                   0x93, 0x94, 0x9A, 0x9B, 0x9E, 0x9F, 0xDD, 0xDE, 0xF1, 0xF2}) {
    for (const char lead : {'\x82', '\x83'}) pairs += {lead, static_cast<char>(trail), 'a'};
    // 0x82 0x82 is a full-width letter: the 0x82 after it is a lead byte again, and the 0x9F
    // after that its trail byte.
    pairs += {'\x82', '\x82', '\x82', static_cast<char>(trail)};
    pairs += {'\x83', '\x83', '\x82', static_cast<char>(trail), '\x83', '\x40'};
  }
  for (const std::int16_t mode : {0, 1}) {
    const KanaConversion kana(mode);
    const CaseConversion letters(mode);
    for (const CharacterConversion* conversion :
         std::initializer_list<const CharacterConversion*>{&kana, &letters}) {
      for (std::size_t shift = 0; shift < 66; ++shift) {
        for (const std::string& tail : {std::string(), std::string("\x82"), std::string("\x83")}) {
          const std::string text = std::string(shift, 'x') + pairs + tail;
          CharacterWalk reference(conversion->map(), CharacterWalk::Scan::ByCharacter);
          const std::string expected = Walk(reference, text, {});
          for (const std::vector<std::size_t>& cuts : std::vector<std::vector<std::size_t>>{
                   {}, {shift + 15}, {shift + 16, shift + 48}, {63}, {64, 65}}) {
            CharacterWalk blocks(conversion->map(), CharacterWalk::Scan::Blocks, kernel());
            ASSERT_EQ(Walk(blocks, text, cuts), expected) << "mode " << mode << ", shift " << shift;
          }
          ASSERT_EQ(RewrittenInPlace(conversion->map(), kernel(), text), expected)
              << "mode " << mode << ", shift " << shift << ", tail " << tail.size();
        }
      }
    }
  }
}

// Maps whose pairs change by one amount over runs of trail bytes, the runs of one lead byte
// next to each other or apart, with single bytes moved by one amount beside them: the runs the
// filter keeps are patched, the rest looked up.
TEST_P(BlockScan, RandomPairRunsEqualTheCharacterWalk) {
  std::mt19937 random(41);
  for (int round = 0; round < 300; ++round) {
    CharacterMap map;
    for (unsigned runs = 1 + random() % 6; runs > 0; --runs) {
      const auto first = static_cast<SjisCode>(0x8100 + random() % (3 * 256));
      const unsigned length = 1 + random() % 40;
      const auto lead_delta = static_cast<int>(random() % 3) - 1;
      const auto trail_delta = static_cast<int>(random() % 256);
      for (unsigned k = 0; k < length; ++k) {
        const auto code = static_cast<SjisCode>(first + k);
        if (!detail::InTableLeads(code)) break;
        const auto out = static_cast<SjisCode>(((LeadOf(code) + lead_delta) & 0xFF) * 256 +
                                               ((TrailOf(code) + trail_delta) & 0xFF));
        if (out >= 256) map.MapCode(code, out);
      }
    }
    if (random() % 2 == 0) {
      for (unsigned b = 'a'; b <= 'f'; ++b) map.MapByte(static_cast<std::uint8_t>(b), b - 0x20);
    }
    const std::string text = RandomText(random, 1 + random() % 300);
    const std::vector<std::size_t> cuts = {text.size() / 3, text.size() / 2};
    CharacterWalk reference(map, CharacterWalk::Scan::ByCharacter);
    const std::string expected = Walk(reference, text, {});
    CharacterWalk blocks(map, CharacterWalk::Scan::Blocks, kernel());
    ASSERT_EQ(Walk(blocks, text, cuts), expected) << "round " << round;
    ASSERT_EQ(RewrittenInPlace(map, kernel(), text), expected) << "round " << round;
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

using testing::BytesBeforeAHole;

// The filters of maps with single-byte ranges, pairs of each lead byte, and both; and of one
// that takes in byte 0x00, as a lane past the text would hold if it were read.
std::vector<BlockFilter> ConversionFilters() {
  std::vector<BlockFilter> filters;
  CharacterMap from_zero;
  for (unsigned b = 0x00; b <= 0x05; ++b) from_zero.MapByte(static_cast<std::uint8_t>(b), 'z');
  filters.push_back(BuildBlockFilter(from_zero));
  for (const std::int16_t mode : {0, 1}) {
    filters.push_back(BuildBlockFilter(KanaConversion(mode).map()));
    filters.push_back(BuildBlockFilter(CaseConversion(mode).map()));
  }
  filters.push_back(BuildBlockFilter(WidthConversion(WidthGroupOptions{1, 1, 1, 1, 1}).map()));
  filters.push_back(BuildBlockFilter(WidthConversion(WidthGroupOptions{2, 2, 2, 2, 2}).map()));
  filters.push_back(
      BuildBlockFilter(SymbolConversion(std::array<std::int16_t, 7>{1, 2, 0, 1, 2, 0, 1}).map()));
  return filters;
}

// Classify against the plain kernel on texts of every length from the shortest a kernel scans
// to a few blocks, from every place in them, the text ending where the memory does: the same
// lead bytes, and the same candidates but for the lead bytes of pairs a kernel may take in
// unseen (as at the end of a narrower kernel's pieces), none past the text. The text ends by
// turns with a lead byte and with a kana's trail byte.
TEST_P(BlockScan, ClassifyEqualsThePlainKernelAtEveryLengthAndPlace) {
  BytesBeforeAHole memory;
  ASSERT_TRUE(memory.ready());
  const std::vector<BlockFilter> filters = ConversionFilters();
  std::mt19937 random(53);
  for (std::size_t n = kMinBlockScanBytes; n <= 3 * kBlockBytes + 3; ++n) {
    std::string text = RandomText(random, n);
    // By turns: a lead byte at p[n - 1], and a kana or letter cut from its lead byte there.
    text[n - 1] = n % 2 == 0 ? '\x82' : '\xA0';
    const auto* p = reinterpret_cast<const std::uint8_t*>(memory.Place(text));
    for (const BlockFilter& filter : filters) {
      for (std::size_t from = 0; from < n; ++from) {
        constexpr std::size_t kCount = 4;
        std::array<BlockMasks, kCount + 1> expected{};
        std::array<BlockMasks, kCount + 1> masks{};
        const BlockMasks untouched{0x5A5A, 0xA5A5};
        expected.fill(untouched);
        masks.fill(untouched);
        const std::size_t count = 1 + from % kCount;
        kPlainBlockKernel.classify(filter, p, n, from, count, expected.data());
        kernel().classify(filter, p, n, from, count, masks.data());
        for (std::size_t b = 0; b <= kCount; ++b) {
          const std::string where = "n " + std::to_string(n) + ", from " + std::to_string(from) +
                                    ", block " + std::to_string(b);
          ASSERT_EQ(masks[b].leads, expected[b].leads) << where;
          const std::uint64_t extra = masks[b].candidates & ~expected[b].candidates;
          ASSERT_EQ(expected[b].candidates & ~masks[b].candidates, 0u) << where;
          for (std::uint64_t bits = extra; bits != 0; bits &= bits - 1) {
            const std::size_t at = from + b * kBlockBytes + std::countr_zero(bits);
            ASSERT_LT(at, n) << where;
            bool pair_lead = false;
            for (std::size_t r = 0; r < filter.pair_count; ++r)
              pair_lead |= filter.pairs[r].lead == p[at];
            ASSERT_TRUE(pair_lead) << where << ", at " << at;
          }
        }
      }
    }
  }
}

// A kana or full-width letter at the edges of a block in data of the sizes around a block's:
// its lead byte in lane 63 with its trail byte in the next block, or cut by the data's end, the
// data ending at lane 63 or just before or after it. Patched as the plain kernel does, the data
// ending where the memory does, its bits cleared for the pairs patched alone.
TEST_P(BlockScan, PatchAPairAtTheEdgesOfABlock) {
  BytesBeforeAHole memory;
  ASSERT_TRUE(memory.ready());
  struct Case {
    std::int16_t kana;  // the kana conversion's mode, or -1 for letter case (to upper)
    char lead, trail;
    char around;  // the single bytes around the pair
    bool patched;
  };
  // Kana and full-width letters patched by their conversion; around them, bytes kana leaves
  // alone, and letters that letter case patches beside the pair, up to its trail byte carried
  // into the next block. Last, a full-width capital whose trail byte is a small letter, which
  // is no character of its own and stays.
  static constexpr std::array<Case, 4> kCases = {{{1, '\x82', '\xA0', '-', true},
                                                  {0, '\x83', '\x41', '-', true},
                                                  {-1, '\x82', '\x81', 'q', true},
                                                  {-1, '\x82', 'a', 'q', false}}};
  for (const Case& c : kCases) {
    const KanaConversion kana(c.kana < 0 ? 0 : c.kana);
    const CaseConversion letters(0);
    const BlockFilter filter = BuildBlockFilter(c.kana < 0 ? letters.map() : kana.map());
    for (const std::size_t size : {16, 17, 62, 63, 64, 65, 66, 127, 128, 129, 191, 192}) {
      for (const std::size_t place : {0, 1, 61, 62, 63, 64, 65, 126, 127, 128}) {
        for (const std::size_t at : {place, size - 2, size - 1}) {
          if (at >= size) continue;
          std::string data(size, c.around);
          data[at] = c.lead;
          if (at + 1 < size) data[at + 1] = c.trail;
          // Every byte begins a character but the trail byte; only the pair is looked up, and
          // the bits of one that is not patched stay.
          std::array<std::uint64_t, 4> starts{};
          starts.fill(~std::uint64_t{0});
          std::array<std::uint64_t, 4> bits{};
          if (at + 1 < size)
            starts[(at + 1) / kBlockBytes] &= ~(std::uint64_t{1} << ((at + 1) % kBlockBytes));
          bits[at / kBlockBytes] = std::uint64_t{1} << (at % kBlockBytes);
          std::string expected = data;
          std::array<std::uint64_t, 4> expected_bits = bits;
          kPlainBlockKernel.patch(filter, expected.data(), size, starts.data(),
                                  expected_bits.data());
          // The fixture holds: a pair's trail byte changes where it is patched, and a lead byte
          // that ends the data stays.
          const std::size_t last = std::min(at + 1, size - 1);
          ASSERT_EQ(expected[last] != data[last], c.patched && at + 1 < size);
          char* patched = memory.Place(data);
          std::array<std::uint64_t, 4> patched_bits = bits;
          kernel().patch(filter, patched, size, starts.data(), patched_bits.data());
          const std::string where =
              "size " + std::to_string(size) + ", pair at " + std::to_string(at);
          ASSERT_EQ(std::string(patched, size), expected) << where;
          ASSERT_EQ(patched_bits, expected_bits) << where;
        }
      }
    }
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
