// The AVX2 kernel: 32 bytes a step. This file alone is compiled for AVX2, BMI2 and POPCNT, and
// the kernel is offered only where the processor has them.
//
// Nothing here may call an inline function of a header (std::min, IsLeadByte, ...): one compiled
// for AVX2 here could be the copy the linker keeps for the whole program and run on a processor
// without it. The intrinsics are always inlined, and the helpers below are local to the file.

#include <immintrin.h>

#include <array>

#include "convert/block_kernel.h"

namespace kuvane {

namespace {

constexpr std::size_t kPiece = 32;

constexpr std::size_t Smaller(std::size_t a, std::size_t b) { return a < b ? a : b; }

// Lanes r of the filter's `lanes`, addressed from the array itself: its elements are
// contiguous from its start, and no inline accessor of it is compiled here.
template <std::size_t N>
__m256i Load(const std::array<BlockFilter::Lanes, N>& lanes, std::size_t r) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(&lanes) + r);
}

__m256i LoadBytes(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The bytes of `bytes` in first..first + span, as 0xFF each: the offset from `first` wraps
// round below it, so one unsigned comparison tests both ends (as in the SSE2 kernel).
__m256i InRange(__m256i bytes, __m256i first, __m256i span) {
  const __m256i offset = _mm256_sub_epi8(bytes, first);
  return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, span), offset);
}

// The bytes one lane down: lane k holds lane k + 1 of `bytes`, the last lane 0. The shift by a
// byte works within each 16-byte half, so the upper half's first byte is brought down first.
__m256i NextBytes(__m256i bytes) {
  const __m256i upper = _mm256_permute2x128_si256(bytes, bytes, 0x81);
  return _mm256_alignr_epi8(upper, bytes, 1);
}

// Lane k is 0xFF where bit k of `bits` is set: each byte of the word is copied into the 8 lanes
// it stands for, and lane k keeps only bit k % 8 of it. Bits 0b101 give lanes 05 05 05 ..,
// masked with 01 02 04 .. to 01 00 04 00 .., which compare equal to the mask in lanes 0 and 2.
__m256i LanesOf(std::uint32_t bits) {
  const __m256i word = _mm256_set1_epi32(static_cast<int>(bits));
  const __m256i spread =
      _mm256_shuffle_epi8(word, _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

BlockMasks ClassifyBlock(const BlockFilter& filter, const std::uint8_t* p, std::size_t n,
                         std::size_t from) {
  const __m256i lead_first_low = _mm256_set1_epi8(static_cast<char>(kLeadBytesLow.first));
  const __m256i lead_span_low = _mm256_set1_epi8(kLeadBytesLow.last - kLeadBytesLow.first);
  const __m256i lead_first_high = _mm256_set1_epi8(static_cast<char>(kLeadBytesHigh.first));
  const __m256i lead_span_high = _mm256_set1_epi8(kLeadBytesHigh.last - kLeadBytesHigh.first);
  BlockMasks masks;
  const std::size_t end = Smaller(from + kBlockBytes, n);
  for (std::size_t k = from; k < end; k += kPiece) {
    // A piece that would run past the chunk is read as the chunk's last 32 bytes instead.
    const std::size_t at = Smaller(k, n - kPiece);
    const __m256i bytes = LoadBytes(p + at);
    const __m256i leads = _mm256_or_si256(InRange(bytes, lead_first_low, lead_span_low),
                                          InRange(bytes, lead_first_high, lead_span_high));
    __m256i candidates = _mm256_setzero_si256();
    for (std::size_t r = 0; r < filter.single_count; ++r) {
      candidates = _mm256_or_si256(
          candidates, InRange(bytes, Load(filter.single_first, r), Load(filter.single_span, r)));
    }
    if (filter.pair_count != 0) {
      // The byte after each lane, found once for every pair: read from the chunk where it goes
      // on, else shifted down, so that the chunk's last byte is followed by 0 as in the plain
      // kernel.
      const __m256i next = at + kPiece < n ? LoadBytes(p + at + 1) : NextBytes(bytes);
      for (std::size_t r = 0; r < filter.pair_count; ++r) {
        const __m256i lead = _mm256_cmpeq_epi8(bytes, Load(filter.pair_lead, r));
        const __m256i trail =
            InRange(next, Load(filter.trail_first, r), Load(filter.trail_span, r));
        candidates = _mm256_or_si256(candidates, _mm256_and_si256(lead, trail));
      }
    }
    const auto lead_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(leads));
    const auto candidate_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(candidates));
    if (at >= from) {
      masks.leads |= static_cast<std::uint64_t>(lead_bits) << (at - from);
      masks.candidates |= static_cast<std::uint64_t>(candidate_bits) << (at - from);
    } else {
      masks.leads |= lead_bits >> (from - at);
      masks.candidates |= candidate_bits >> (from - at);
    }
  }
  return masks;
}

void Classify(const BlockFilter& filter, const std::uint8_t* p, std::size_t n, std::size_t from,
              std::size_t count, BlockMasks* masks) {
  // A text shorter than one piece is read 16 bytes a step.
  if (n < kPiece) {
    kSse2BlockKernel.classify(filter, p, n, from, count, masks);
    return;
  }
  for (std::size_t b = 0; b < count && from < n; ++b, from += kBlockBytes) {
    masks[b] = ClassifyBlock(filter, p, n, from);
  }
}

// The piece data[k..k + 32) patched where `starts` is set; returns the bits of the pairs
// patched, which are among the `candidates` to look up. With `kPairs`, `carry` holds the trail
// delta of the previous piece's last lane, and is left holding this piece's; `has_next` says
// whether data[k + 32] is in the data: a lead byte in the last lane without it is left alone.
template <bool kPairs>
std::uint32_t PatchPiece(const BlockFilter& filter, std::size_t singles, char* piece, bool has_next,
                         std::uint32_t starts, std::uint32_t candidates, std::uint32_t& carry) {
  const __m256i copy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(piece));
  const __m256i at_start = LanesOf(starts);
  __m256i add = _mm256_setzero_si256();
  for (std::size_t r = 0; r < singles; ++r) {
    const __m256i hit = _mm256_and_si256(
        at_start, InRange(copy, Load(filter.single_first, r), Load(filter.single_span, r)));
    add = _mm256_add_epi8(add, _mm256_and_si256(hit, Load(filter.single_delta, r)));
  }
  std::uint32_t patched = 0;
  if constexpr (kPairs) {
    std::uint32_t next_carry = 0;
    // Only a character to look up can be patched.
    if (candidates != 0) {
      __m256i pair_hits = _mm256_setzero_si256();
      __m256i trail_add = _mm256_setzero_si256();
      // Lane k of `next` is the trail byte of a lead byte in lane k.
      const __m256i next =
          has_next ? LoadBytes(reinterpret_cast<const std::uint8_t*>(piece) + 1) : NextBytes(copy);
      const __m256i leads = has_next ? at_start : LanesOf(starts & 0x7FFFFFFFu);
      for (std::size_t r = 0; r < filter.pair_delta_count; ++r) {
        const __m256i hit = _mm256_and_si256(
            _mm256_and_si256(leads, _mm256_cmpeq_epi8(copy, Load(filter.delta_lead, r))),
            InRange(next, Load(filter.delta_trail_first, r), Load(filter.delta_trail_span, r)));
        pair_hits = _mm256_or_si256(pair_hits, hit);
        add = _mm256_add_epi8(add, _mm256_and_si256(hit, Load(filter.delta_lead_add, r)));
        trail_add =
            _mm256_or_si256(trail_add, _mm256_and_si256(hit, Load(filter.delta_trail_add, r)));
      }
      patched |= static_cast<std::uint32_t>(_mm256_movemask_epi8(pair_hits));
      // The trail deltas one lane up, onto their trail bytes: the byte shift works within each
      // 16-byte half, so the upper half takes the lane below it from the lower half. The last
      // lane's goes to the next piece.
      const __m256i lower = _mm256_permute2x128_si256(trail_add, trail_add, 0x08);
      add = _mm256_add_epi8(add, _mm256_alignr_epi8(trail_add, lower, 15));
      next_carry = static_cast<std::uint32_t>(_mm256_extract_epi8(trail_add, 31));
    }
    // The previous piece's last trail delta, onto this piece's first byte.
    add = _mm256_add_epi8(add, _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(carry))));
    carry = next_carry;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(piece), _mm256_add_epi8(copy, add));
  return patched;
}

template <bool kPairs>
void PatchPieces(const BlockFilter& filter, char* data, std::size_t size,
                 const std::uint64_t* starts, std::uint64_t* bits) {
  const std::size_t singles = filter.singles_by_delta ? filter.single_count : 0;
  std::uint32_t carry = 0;
  std::size_t k = 0;
  // A block's words are read and written once, so that no piece waits for the last one's bits.
  for (std::size_t word = 0; k + kPiece <= size; ++word) {
    const std::uint64_t word_starts = starts[word];
    const std::uint64_t word_bits = bits[word];
    std::uint64_t cleared = 0;
    for (std::size_t shift = 0; shift < kBlockBytes && k + kPiece <= size;
         shift += kPiece, k += kPiece) {
      const std::uint32_t patched =
          PatchPiece<kPairs>(filter, singles, data + k, k + kPiece < size,
                             static_cast<std::uint32_t>(word_starts >> shift),
                             static_cast<std::uint32_t>(word_bits >> shift), carry);
      cleared |= static_cast<std::uint64_t>(patched) << shift;
    }
    bits[word] = word_bits & ~cleared;
  }
  if (k == size) return;
  // The bytes after the last piece one at a time, the trail byte of its last lane patched.
  data[k] = static_cast<char>(static_cast<std::uint32_t>(data[k]) + carry);
  PatchBytes(filter, data, k, size, starts, bits);
}

void Patch(const BlockFilter& filter, char* data, std::size_t size, const std::uint64_t* starts,
           std::uint64_t* bits) {
  // Data shorter than one piece is patched 16 bytes a step.
  if (size < kPiece) {
    kSse2BlockKernel.patch(filter, data, size, starts, bits);
  } else if (filter.pair_delta_count != 0) {
    PatchPieces<true>(filter, data, size, starts, bits);
  } else {
    PatchPieces<false>(filter, data, size, starts, bits);
  }
}

}  // namespace

const BlockKernel kAvx2BlockKernel = {"avx2", Classify, Patch};

}  // namespace kuvane
