// The AVX-512 block scan kernel: one block, 64 bytes, a step, its masks straight from the
// comparisons. This file alone is compiled for AVX-512 F and BW and for BMI2, and the kernel is
// offered only where the processor has them.
//
// Nothing here may call an inline function of a header (std::min, IsLeadByte, ...): one compiled
// for AVX-512 here could be the copy the linker keeps for the whole program and run on a
// processor without it. The intrinsics are always inlined, and the helpers below are local to the
// file.
//
// The end of the text is met with masked loads and stores, which touch no byte of a lane masked
// off (nor fault on it): a block cut short, and a text shorter than a block, are read and written
// where they lie, with no narrower kernel for them.

#include <immintrin.h>

#include <array>

#include "simd/block_kernel.h"

namespace kuvane {

namespace {

static_assert(kBlockBytes == 64, "one block is one 64-byte register");

constexpr std::size_t Smaller(std::size_t a, std::size_t b) { return a < b ? a : b; }

// The first `count` lanes (count <= 64): the masks of a block cut by the end of the data.
__mmask64 FirstLanes(std::size_t count) {
  return static_cast<__mmask64>(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count)));
}

// Byte 0 of lanes r of the filter's `lanes`, addressed from the array itself: its elements are
// contiguous from its start, and no inline accessor of it is compiled here.
template <std::size_t N>
std::uint8_t Byte(const std::array<BlockFilter::Lanes, N>& lanes, std::size_t r) {
  return *(reinterpret_cast<const std::uint8_t*>(&lanes) + r * sizeof(BlockFilter::Lanes));
}

// That byte in every lane of a register.
template <std::size_t N>
__m512i Load(const std::array<BlockFilter::Lanes, N>& lanes, std::size_t r) {
  return _mm512_set1_epi8(static_cast<char>(Byte(lanes, r)));
}

// The `count` bytes from p, the lanes past them 0; a whole block is read unmasked.
__m512i LoadBytes(const void* p, std::size_t count) {
  return count >= kBlockBytes ? _mm512_loadu_si512(p)
                              : _mm512_maskz_loadu_epi8(FirstLanes(count), p);
}

// Of the lanes in `lanes`, those whose byte is in first..first + span: the offset from `first`
// wraps round below it, so one unsigned comparison tests both ends.
__mmask64 InRange(__mmask64 lanes, __m512i bytes, __m512i first, __m512i span) {
  return _mm512_mask_cmple_epu8_mask(lanes, _mm512_sub_epi8(bytes, first), span);
}

// The filter's bounds, each in a register's every lane, gathered once a call.
struct Bounds {
  std::size_t single_count;
  std::size_t pair_count;
  __m512i single_first[BlockFilter::kMaxRanges];
  __m512i single_span[BlockFilter::kMaxRanges];
  __m512i pair_lead[BlockFilter::kMaxPairs];
  __m512i trail_first[BlockFilter::kMaxPairs];
  __m512i trail_span[BlockFilter::kMaxPairs];
};

BlockMasks ClassifyBlock(const Bounds& bounds, const std::uint8_t* p, std::size_t n,
                         std::size_t from) {
  const std::size_t count = Smaller(kBlockBytes, n - from);
  const __mmask64 in_text = FirstLanes(count);
  const __m512i bytes = LoadBytes(p + from, count);
  const __mmask64 leads =
      InRange(in_text, bytes, _mm512_set1_epi8(static_cast<char>(kLeadBytesLow.first)),
              _mm512_set1_epi8(kLeadBytesLow.last - kLeadBytesLow.first)) |
      InRange(in_text, bytes, _mm512_set1_epi8(static_cast<char>(kLeadBytesHigh.first)),
              _mm512_set1_epi8(kLeadBytesHigh.last - kLeadBytesHigh.first));
  __mmask64 candidates = 0;
  for (std::size_t r = 0; r < bounds.single_count; ++r) {
    candidates |= InRange(in_text, bytes, bounds.single_first[r], bounds.single_span[r]);
  }
  if (bounds.pair_count != 0) {
    // The byte after each lane, read once for every pair: p[from + 1..n), and 0 after the
    // text's last byte as in the plain kernel.
    const __m512i next = LoadBytes(p + from + 1, n - from - 1);
    for (std::size_t r = 0; r < bounds.pair_count; ++r) {
      const __mmask64 lead = _mm512_mask_cmpeq_epi8_mask(in_text, bytes, bounds.pair_lead[r]);
      candidates |= InRange(lead, next, bounds.trail_first[r], bounds.trail_span[r]);
    }
  }
  return {static_cast<std::uint64_t>(leads), static_cast<std::uint64_t>(candidates)};
}

void Classify(const BlockFilter& filter, const std::uint8_t* p, std::size_t n, std::size_t from,
              std::size_t count, BlockMasks* masks) {
  Bounds bounds;
  bounds.single_count = filter.single_count;
  bounds.pair_count = filter.pair_count;
  for (std::size_t r = 0; r < filter.single_count; ++r) {
    bounds.single_first[r] = Load(filter.single_first, r);
    bounds.single_span[r] = Load(filter.single_span, r);
  }
  for (std::size_t r = 0; r < filter.pair_count; ++r) {
    bounds.pair_lead[r] = Load(filter.pair_lead, r);
    bounds.trail_first[r] = Load(filter.trail_first, r);
    bounds.trail_span[r] = Load(filter.trail_span, r);
  }
  for (std::size_t b = 0; b < count && from < n; ++b, from += kBlockBytes) {
    masks[b] = ClassifyBlock(bounds, p, n, from);
  }
}

// Rewrites data[0..size) a block at a step, as the interface says. With `kPairs`, a lead byte in
// a block's last lane has its trail byte in the next block: its trail delta is carried there as
// a byte, added to that block's first lane.
template <bool kPairs>
void PatchBlocks(const BlockFilter& filter, char* data, std::size_t size,
                 const std::uint64_t* starts, std::uint64_t* bits) {
  const std::size_t singles = filter.singles_by_delta ? filter.single_count : 0;
  std::uint8_t carry = 0;
  for (std::size_t word = 0, k = 0; k < size; ++word, k += kBlockBytes) {
    const std::size_t count = Smaller(kBlockBytes, size - k);
    const std::uint64_t word_bits = bits[word];
    // A block with no single byte to patch, no pair to look up and no trail byte carried into
    // it is left as it stands.
    if (singles == 0 && (!kPairs || (word_bits == 0 && carry == 0))) continue;
    char* block = data + k;
    const __mmask64 in_data = FirstLanes(count);
    const __mmask64 at_start = static_cast<__mmask64>(starts[word]) & in_data;
    const __m512i copy = LoadBytes(block, count);
    __m512i patched = copy;
    for (std::size_t r = 0; r < singles; ++r) {
      const __mmask64 hit =
          InRange(at_start, copy, Load(filter.single_first, r), Load(filter.single_span, r));
      patched = _mm512_mask_add_epi8(patched, hit, patched, Load(filter.single_delta, r));
    }
    if constexpr (kPairs) {
      // The trail byte of the last block's last lane, onto this block's first byte.
      patched =
          _mm512_mask_add_epi8(patched, 1, patched, _mm512_set1_epi8(static_cast<char>(carry)));
      carry = 0;
      // Only a character to look up can be patched.
      if (word_bits != 0) {
        // Lane j of `next` is the byte after lane j; a lead byte whose trail byte lies past the
        // data is left alone.
        const bool has_next = k + kBlockBytes < size;
        const __m512i next = LoadBytes(block + 1, size - k - 1);
        const __mmask64 leads = at_start & (has_next ? ~__mmask64{0} : in_data >> 1);
        __mmask64 pair_hits = 0;
        for (std::size_t r = 0; r < filter.pair_delta_count; ++r) {
          const __mmask64 lead =
              _mm512_mask_cmpeq_epi8_mask(leads, copy, Load(filter.delta_lead, r));
          const __mmask64 hit = InRange(lead, next, Load(filter.delta_trail_first, r),
                                        Load(filter.delta_trail_span, r));
          pair_hits |= hit;
          patched = _mm512_mask_add_epi8(patched, hit, patched, Load(filter.delta_lead_add, r));
          // Each trail byte one lane up from its lead byte; the last lane's in the next block.
          patched =
              _mm512_mask_add_epi8(patched, hit << 1, patched, Load(filter.delta_trail_add, r));
          carry = static_cast<std::uint8_t>(
              carry + ((hit >> 63) != 0 ? Byte(filter.delta_trail_add, r) : 0));
        }
        bits[word] = word_bits & ~static_cast<std::uint64_t>(pair_hits);
      }
    }
    if (count == kBlockBytes) {
      _mm512_storeu_si512(block, patched);
    } else {
      _mm512_mask_storeu_epi8(block, in_data, patched);
    }
  }
}

void Patch(const BlockFilter& filter, char* data, std::size_t size, const std::uint64_t* starts,
           std::uint64_t* bits) {
  if (filter.pair_delta_count != 0) {
    PatchBlocks<true>(filter, data, size, starts, bits);
  } else {
    PatchBlocks<false>(filter, data, size, starts, bits);
  }
}

}  // namespace

const BlockKernel kAvx512BlockKernel = {"avx512", Classify, Patch};

}  // namespace kuvane
