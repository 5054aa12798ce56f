// The runs of double-byte characters a block filter patches whole, as the conversions' maps give
// them.

#include "convert/block_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "convert/case_conversion.h"

namespace kuvane {
namespace {

// The pairs that kana and letter case patch by an amount are found in their maps: hiragana and
// katakana in two runs each (the katakana trail bytes skip 0x7F), the full-width letters in one.
TEST(BlockFilterPairs, KanaAndLetterCaseArePatchedByRuns) {
  using Run = std::array<unsigned, 5>;  // lead, first trail, last trail, lead and trail delta
  const auto runs = [](const CharacterConversion& conversion) {
    const BlockFilter filter = BuildBlockFilter(conversion.map());
    std::vector<Run> found;
    for (std::size_t r = 0; r < filter.pair_delta_count; ++r) {
      const BlockFilter::PairDelta& run = filter.pair_deltas[r];
      found.push_back({run.lead, run.trail.first, run.trail.last, run.lead_delta, run.trail_delta});
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  EXPECT_EQ(runs(KanaConversion(1)),
            (std::vector<Run>{{0x82, 0x9F, 0xDD, 0x01, 0xA1}, {0x82, 0xDE, 0xF1, 0x01, 0xA2}}));
  EXPECT_EQ(runs(KanaConversion(0)),
            (std::vector<Run>{{0x83, 0x40, 0x7E, 0xFF, 0x5F}, {0x83, 0x80, 0x93, 0xFF, 0x5E}}));
  EXPECT_EQ(runs(CaseConversion(0)), (std::vector<Run>{{0x82, 0x81, 0x9A, 0x00, 0xDF}}));
  EXPECT_EQ(runs(CaseConversion(1)), (std::vector<Run>{{0x82, 0x60, 0x79, 0x00, 0x21}}));
}

}  // namespace
}  // namespace kuvane
