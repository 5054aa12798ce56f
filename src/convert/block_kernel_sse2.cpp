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

// Bit k of the result is of data[at + k]: the starts of a piece, which may straddle two
// blocks. The piece lies in the data, so the next word exists when it does.
std::uint16_t StartsAt(const std::uint64_t* starts, std::size_t at) {
  const std::size_t word = at / kBlockBytes;
  const std::size_t shift = at % kBlockBytes;
  std::uint64_t bits = starts[word] >> shift;
  if (shift + kPiece > kBlockBytes) bits |= starts[word + 1] << (kBlockBytes - shift);
  return static_cast<std::uint16_t>(bits);
}

// The piece data[at..at + 16) patched where `bits` is set.
void PatchPiece(const BlockFilter& filter, char* piece, std::uint16_t bits) {
  const __m128i copy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
  const __m128i at_start = LanesOf(bits);
  __m128i patched = copy;
  for (std::size_t r = 0; r < filter.single_count; ++r) {
    const __m128i hit = _mm_and_si128(
        at_start, InRange(copy, Load(filter.single_first[r]), Load(filter.single_span[r])));
    patched = _mm_add_epi8(patched, _mm_and_si128(hit, Load(filter.single_delta[r])));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(piece), patched);
}

void PatchSingles(const BlockFilter& filter, char* data, std::size_t size,
                  const std::uint64_t* starts) {
  if (size < kPiece) {
    // Too short for a piece: one byte at a time.
    for (std::size_t k = 0; k < size; ++k) {
      if ((starts[0] >> k & 1) == 0) continue;
      const auto b = static_cast<std::uint8_t>(data[k]);
      for (std::size_t r = 0; r < filter.single_count; ++r) {
        if (filter.singles[r].Contains(b)) {
          data[k] = static_cast<char>(b + filter.single_delta[r].byte[0]);
          break;
        }
      }
    }
    return;
  }
  std::size_t k = 0;
  for (; k + kPiece <= size; k += kPiece) PatchPiece(filter, data + k, StartsAt(starts, k));
  if (k == size) return;
  // The last bytes are patched in the data's last piece, its bytes patched already left out.
  const std::size_t at = size - kPiece;
  PatchPiece(filter, data + at,
             static_cast<std::uint16_t>(StartsAt(starts, at) & (0xFFFFu << (k - at))));
}

}  // namespace

const BlockKernel kSse2BlockKernel = {"sse2", Classify, PatchSingles};

}  // namespace kuvane
