// The plain kernel: one byte at a time, in any instruction set. It is exact where the others
// may take in a little more (a lead byte at the end of their pieces).

#include "convert/block_kernel.h"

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

void PatchSingles(const BlockFilter& filter, char* data, std::size_t size,
                  const std::uint64_t* starts) {
  for (std::size_t k = 0; k < size; ++k) {
    if ((starts[k / kBlockBytes] >> (k % kBlockBytes) & 1) == 0) continue;
    const auto b = static_cast<std::uint8_t>(data[k]);
    for (std::size_t r = 0; r < filter.single_count; ++r) {
      if (filter.singles[r].Contains(b)) {
        data[k] = static_cast<char>(b + filter.single_delta[r].byte[0]);
        break;
      }
    }
  }
}

}  // namespace

const BlockKernel kPlainBlockKernel = {"plain", Classify, PatchSingles};

}  // namespace kuvane
