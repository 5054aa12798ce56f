// The SSE2 block scan kernel: 16 bytes a step, the baseline of every x86-64 processor.

#include "simd/generic/block_scan.h"
#include "simd/sse2/vector.h"

namespace kuvane {

namespace {

struct Sse2Blocks : Sse2 {
  // The lead bytes of `bytes` (the text's p[at..at + 16)) whose trail byte, one lane up, a pair
  // of the filter takes in. The last lane's trail byte lies in the next vector: taken in unseen.
  static Vector PairCandidates(const BlockFilter& filter, const std::uint8_t*, std::size_t,
                               std::size_t, Vector bytes) {
    const Vector last_lane = _mm_slli_si128(_mm_set1_epi8(-1), 15);
    Vector candidates = Zero();
    for (std::size_t r = 0; r < filter.pair_count; ++r) {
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
