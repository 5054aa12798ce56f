// The AVX2 block scan kernel: 32 bytes a step. This file alone is compiled for AVX2, BMI2 and
// POPCNT, and the kernel is offered only where the processor has them.
//
// Nothing here may call an inline function of a header (std::min, IsLeadByte, ...): one compiled
// for AVX2 here could be the copy the linker keeps for the whole program and run on a processor
// without it. The intrinsics are always inlined, and the loops and helpers are local to the file.

#include "simd/avx2/vector.h"
#include "simd/generic/block_scan.h"

namespace kuvane {

namespace {

struct Avx2Blocks : Avx2 {
  // The byte after each lane is found once for every pair: read from the text where it goes
  // on, else shifted down, so that the text's last byte is followed by 0 as in the plain kernel.
  static Vector PairCandidates(const BlockFilter& filter, const std::uint8_t* p, std::size_t n,
                               std::size_t at, Vector bytes, Vector candidates) {
    const Vector next = at + kLanes < n ? Load(p + at + 1) : ShiftDown(bytes);
    // At most kMaxPairs rounds, which the compiler may lay out one after another.
    for (std::size_t r = 0; r < BlockFilter::kMaxPairs && r < filter.pair_count; ++r) {
      const Vector lead = Equal(bytes, Row(filter.pair_lead, r));
      const Vector trail =
          generic::InRange<Avx2>(next, Row(filter.trail_first, r), Row(filter.trail_span, r));
      candidates = Or(candidates, And(lead, trail));
    }
    return candidates;
  }
};

void Classify(const BlockFilter& filter, const std::uint8_t* p, std::size_t n, std::size_t from,
              std::size_t count, BlockMasks* masks) {
  // A text shorter than one vector is read 16 bytes a step.
  if (n < Avx2::kLanes) {
    kSse2BlockKernel.classify(filter, p, n, from, count, masks);
  } else {
    generic::Classify<Avx2Blocks>(filter, p, n, from, count, masks);
  }
}

void Patch(const BlockFilter& filter, char* data, std::size_t size, const std::uint64_t* starts,
           std::uint64_t* bits) {
  // Data shorter than one vector is patched 16 bytes a step.
  if (size < Avx2::kLanes) {
    kSse2BlockKernel.patch(filter, data, size, starts, bits);
  } else {
    generic::Patch<Avx2Blocks>(filter, data, size, starts, bits);
  }
}

}  // namespace

const BlockKernel kAvx2BlockKernel = {"avx2", Classify, Patch};

}  // namespace kuvane
