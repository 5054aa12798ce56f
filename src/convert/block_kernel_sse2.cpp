// The SSE2 kernel: 16 bytes a step, the baseline of every x86-64 processor.

#include <emmintrin.h>

#include <algorithm>

#include "convert/block_kernel.h"

namespace kuvane {

namespace {

constexpr std::size_t kPiece = 16;

__m128i Load(const BlockFilter::Lanes& lanes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.byte.data()));
}

// The bytes of `bytes` in first..first + span, as 0xFF each. The bytes below `first` wrap
// round to large offsets, so one unsigned comparison tests both ends: with first 0x41 and span
// 0x19 (A..Z), 'C' gives offset 0x02 = min(0x02, 0x19) and is in; '@' gives 0xFF, whose min
// with 0x19 is 0x19 != 0xFF, and is out.
__m128i InRange(__m128i bytes, __m128i first, __m128i span) {
  const __m128i offset = _mm_sub_epi8(bytes, first);
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset);
}

// Lane k is 0xFF where bit k of `bits` is set. Each half's 8 bits are copied into all 8 bytes
// of a word by a multiplication, and byte k keeps only bit k: bits 0b101 give the bytes
// 05 05 05 .., masked with 01 02 04 .. to 01 00 04 00 .., which compare equal to the mask in
// lanes 0 and 2.
__m128i LanesOf(std::uint16_t bits) {
  const __m128i spread =
      _mm_set_epi64x(static_cast<long long>((bits >> 8) * 0x0101010101010101ULL),
                     static_cast<long long>((bits & 0xFF) * 0x0101010101010101ULL));
  const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

BlockMasks ClassifyBlock(const BlockFilter& filter, const std::uint8_t* p, std::size_t n,
                         std::size_t from) {
  const __m128i lead_first_low = _mm_set1_epi8(static_cast<char>(kLeadBytesLow.first));
  const __m128i lead_span_low = _mm_set1_epi8(kLeadBytesLow.last - kLeadBytesLow.first);
  const __m128i lead_first_high = _mm_set1_epi8(static_cast<char>(kLeadBytesHigh.first));
  const __m128i lead_span_high = _mm_set1_epi8(kLeadBytesHigh.last - kLeadBytesHigh.first);
  // The last lane's trail byte lies in the next piece: taken in unseen.
  const __m128i last_lane = _mm_slli_si128(_mm_set1_epi8(-1), 15);
  BlockMasks masks;
  const std::size_t end = std::min(from + kBlockBytes, n);
  for (std::size_t k = from; k < end; k += kPiece) {
    // A piece that would run past the chunk is read as the chunk's last 16 bytes instead.
    const std::size_t at = std::min(k, n - kPiece);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i leads = _mm_or_si128(InRange(bytes, lead_first_low, lead_span_low),
                                       InRange(bytes, lead_first_high, lead_span_high));
    __m128i candidates = _mm_setzero_si128();
    for (std::size_t r = 0; r < filter.single_count; ++r) {
      candidates = _mm_or_si128(
          candidates, InRange(bytes, Load(filter.single_first[r]), Load(filter.single_span[r])));
    }
    for (std::size_t r = 0; r < filter.pair_count; ++r) {
      // A lead byte is a candidate when the byte after it, one lane up, is in the trail range.
      const __m128i lead = _mm_cmpeq_epi8(bytes, Load(filter.pair_lead[r]));
      const __m128i trail = InRange(bytes, Load(filter.trail_first[r]), Load(filter.trail_span[r]));
      candidates = _mm_or_si128(
          candidates, _mm_and_si128(lead, _mm_or_si128(_mm_srli_si128(trail, 1), last_lane)));
    }
    const auto lead_bits = static_cast<std::uint64_t>(_mm_movemask_epi8(leads));
    const auto candidate_bits = static_cast<std::uint64_t>(_mm_movemask_epi8(candidates));
    if (at >= from) {
      masks.leads |= lead_bits << (at - from);
      masks.candidates |= candidate_bits << (at - from);
    } else {
      masks.leads |= lead_bits >> (from - at);
      masks.candidates |= candidate_bits >> (from - at);
    }
  }
  return masks;
}

void Classify(const BlockFilter& filter, const std::uint8_t* p, std::size_t n, std::size_t from,
              std::size_t count, BlockMasks* masks) {
  for (std::size_t b = 0; b < count && from < n; ++b, from += kBlockBytes) {
    masks[b] = ClassifyBlock(filter, p, n, from);
  }
}

// The piece data[k..k + 16) patched where `starts` is set; returns the bits of the pairs
// patched, which are among the `candidates` to look up. With `kPairs`, `carry` holds the trail
// delta of the previous piece's last lane, and is left holding this piece's; `has_next` says
// whether data[k + 16] is in the data: a lead byte in the last lane without it is left alone.
template <bool kPairs>
std::uint16_t PatchPiece(const BlockFilter& filter, std::size_t singles, char* piece, bool has_next,
                         std::uint16_t starts, std::uint16_t candidates, std::uint32_t& carry) {
  const __m128i copy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
  const __m128i at_start = LanesOf(starts);
  __m128i add = _mm_setzero_si128();
  for (std::size_t r = 0; r < singles; ++r) {
    const __m128i hit = _mm_and_si128(
        at_start, InRange(copy, Load(filter.single_first[r]), Load(filter.single_span[r])));
    add = _mm_add_epi8(add, _mm_and_si128(hit, Load(filter.single_delta[r])));
  }
  std::uint16_t patched = 0;
  if constexpr (kPairs) {
    std::uint32_t next_carry = 0;
    // Only a character to look up can be patched.
    if (candidates != 0) {
      __m128i pair_hits = _mm_setzero_si128();
      __m128i trail_add = _mm_setzero_si128();
      // Lane k of `next` is the trail byte of a lead byte in lane k.
      const __m128i next = has_next ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + 1))
                                    : _mm_srli_si128(copy, 1);
      const __m128i leads = has_next ? at_start : _mm_srli_si128(_mm_slli_si128(at_start, 1), 1);
      for (std::size_t r = 0; r < filter.pair_delta_count; ++r) {
        const __m128i hit = _mm_and_si128(
            _mm_and_si128(leads, _mm_cmpeq_epi8(copy, Load(filter.delta_lead[r]))),
            InRange(next, Load(filter.delta_trail_first[r]), Load(filter.delta_trail_span[r])));
        pair_hits = _mm_or_si128(pair_hits, hit);
        add = _mm_add_epi8(add, _mm_and_si128(hit, Load(filter.delta_lead_add[r])));
        trail_add = _mm_or_si128(trail_add, _mm_and_si128(hit, Load(filter.delta_trail_add[r])));
      }
      patched = static_cast<std::uint16_t>(patched | _mm_movemask_epi8(pair_hits));
      // The trail deltas one lane up, onto their trail bytes; the last lane's goes to the next
      // piece.
      add = _mm_add_epi8(add, _mm_slli_si128(trail_add, 1));
      next_carry = static_cast<std::uint32_t>(_mm_extract_epi16(trail_add, 7)) >> 8;
    }
    // The previous piece's last trail delta, onto this piece's first byte.
    add = _mm_add_epi8(add, _mm_cvtsi32_si128(static_cast<int>(carry)));
    carry = next_carry;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(piece), _mm_add_epi8(copy, add));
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
      const std::uint16_t patched =
          PatchPiece<kPairs>(filter, singles, data + k, k + kPiece < size,
                             static_cast<std::uint16_t>(word_starts >> shift),
                             static_cast<std::uint16_t>(word_bits >> shift), carry);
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
  if (filter.pair_delta_count != 0) {
    PatchPieces<true>(filter, data, size, starts, bits);
  } else {
    PatchPieces<false>(filter, data, size, starts, bits);
  }
}

}  // namespace

const BlockKernel kSse2BlockKernel = {"sse2", Classify, Patch};

}  // namespace kuvane
