// The SSE2 block scan kernel: 16 bytes a step, the baseline of every x86-64 processor.

#include "simd/generic/block_scan.h"
#include "simd/sse2/vector.h"

namespace kuvane {

namespace {

struct Sse2Blocks : Sse2 {
  // The trail bytes are those of `bytes` one lane up; the last lane's lies in the next vector
  // and is taken in unseen.
  static Vector PairCandidates(const BlockFilter& filter, const std::uint8_t*, std::size_t,
                               std::size_t, Vector bytes, Vector candidates) {
    const Vector last_lane = _mm_slli_si128(_mm_set1_epi8(-1), 15);
    // At most kMaxPairs rounds, which the compiler may lay out one after another.
    for (std::size_t r = 0; r < BlockFilter::kMaxPairs && r < filter.pair_count; ++r) {
      const Vector lead = Equal(bytes, Row(filter.pair_lead, r));
      const Vector trail =
          generic::InRange<Sse2>(bytes, Row(filter.trail_first, r), Row(filter.trail_span, r));
      candidates = Or(candidates, And(lead, Or(ShiftDown(trail), last_lane)));
    }
    return candidates;
  }
};

}  // namespace

const BlockKernel kSse2BlockKernel = {"sse2", generic::Classify<Sse2Blocks>,
                                      generic::Patch<Sse2Blocks>};

}  // namespace kuvane
