// The plain block scan kernel: one byte at a time, in any instruction set. It is exact where the
// others may take in a little more (a lead byte at the end of their vectors).

#include "simd/block_kernel.h"

namespace kuvane {

namespace {

BlockMasks ClassifyBlock(const BlockFilter& filter, const std::uint8_t* p, std::size_t n,
                         std::size_t from) {
  BlockMasks masks;
  for (std::size_t k = 0; k < kBlockBytes && from + k < n; ++k) {
    const std::uint8_t b = p[from + k];
    const std::uint8_t next = from + k + 1 < n ? p[from + k + 1] : 0;
    bool candidate = false;
    for (std::size_t r = 0; r < filter.single_count; ++r) {
      candidate |= filter.singles[r].Contains(b);
    }
    for (std::size_t r = 0; r < filter.pair_count; ++r) {
      const BlockFilter::Pair& pair = filter.pairs[r];
      candidate |= b == pair.lead && pair.trail.Contains(next);
    }
    masks.leads |= static_cast<std::uint64_t>(IsLeadByte(b)) << k;
    masks.candidates |= static_cast<std::uint64_t>(candidate) << k;
  }
  return masks;
}

void Classify(const BlockFilter& filter, const std::uint8_t* p, std::size_t n, std::size_t from,
              std::size_t count, BlockMasks* masks) {
  for (std::size_t b = 0; b < count && from < n; ++b, from += kBlockBytes) {
    masks[b] = ClassifyBlock(filter, p, n, from);
  }
}

void Patch(const BlockFilter& filter, char* data, std::size_t size, const std::uint64_t* starts,
           std::uint64_t* bits) {
  PatchBytes(filter, data, 0, size, starts, bits);
}

}  // namespace

void PatchBytes(const BlockFilter& filter, char* data, std::size_t from, std::size_t size,
                const std::uint64_t* starts, std::uint64_t* bits) {
  const std::size_t singles = filter.singles_by_delta ? filter.single_count : 0;
  for (std::size_t k = from; k < size; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << (k % kBlockBytes);
    if ((starts[k / kBlockBytes] & bit) == 0) continue;
    const auto b = static_cast<std::uint8_t>(data[k]);
    bool patched = false;
    for (std::size_t r = 0; r < singles && !patched; ++r) {
      if (filter.singles[r].Contains(b)) {
        data[k] = static_cast<char>(b + filter.single_delta[r].byte[0]);
        patched = true;
      }
    }
    if (patched) continue;
    // A lead byte at the end has its trail byte, if any, in the caller's next bytes.
    for (std::size_t r = 0; r < filter.pair_delta_count && !patched && k + 1 < size; ++r) {
      const BlockFilter::PairDelta& run = filter.pair_deltas[r];
      const auto trail = static_cast<std::uint8_t>(data[k + 1]);
      if (b == run.lead && run.trail.Contains(trail)) {
        data[k] = static_cast<char>(b + run.lead_delta);
        data[k + 1] = static_cast<char>(trail + run.trail_delta);
        patched = true;
      }
    }
    if (patched) bits[k / kBlockBytes] &= ~bit;
  }
}

const BlockKernel kPlainBlockKernel = {"plain", Classify, Patch};

}  // namespace kuvane
