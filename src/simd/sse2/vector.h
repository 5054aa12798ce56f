#pragma once

// The SSE2 vector, 16 lanes, with the operations the shared loops of simd/generic/ take it by.
// Local to each file that includes it, as are the loops instantiated with it.

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "simd/block_filter.h"

namespace kuvane {

namespace {

struct Sse2 {
  using Vector = __m128i;
  using Bits = std::uint16_t;  // a bit a lane
  static constexpr std::size_t kLanes = 16;

  static Vector Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, Vector v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static Vector Splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static Vector Zero() { return _mm_setzero_si128(); }
  static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector AndNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static Vector Add(Vector a, Vector b) { return _mm_add_epi8(a, b); }
  static Vector Sub(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  // Bit k for the top bit of lane k.
  static std::uint32_t MaskOf(Vector v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }

  // Lane k is 0xFF where bit k of `bits` is set. Each half's 8 bits are copied into all 8 bytes
  // of a word by a multiplication, and byte k keeps only bit k: bits 0b101 give the bytes
  // 05 05 05 .., masked with 01 02 04 .. to 01 00 04 00 .., which compare equal to the mask in
  // lanes 0 and 2.
  static Vector LanesOf(Bits bits) {
    const __m128i spread =
        _mm_set_epi64x(static_cast<long long>((bits >> 8) * 0x0101010101010101ULL),
                       static_cast<long long>((bits & 0xFF) * 0x0101010101010101ULL));
    const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
  }
  // Lane k takes lane k + 1, the last lane 0.
  static Vector ShiftDown(Vector v) { return _mm_srli_si128(v, 1); }
  // Lane k takes lane k - 1, the first lane 0.
  static Vector ShiftUp(Vector v) { return _mm_slli_si128(v, 1); }
  static std::uint32_t LastLane(Vector v) {
    return static_cast<std::uint32_t>(_mm_extract_epi16(v, 7)) >> 8;
  }
  // `byte` in the first lane, the others 0.
  static Vector FirstLane(std::uint32_t byte) { return _mm_cvtsi32_si128(static_cast<int>(byte)); }

  // Row r of the filter's `rows`, addressed from the array itself: its elements are contiguous
  // from its start.
  template <std::size_t N>
  static Vector Row(const std::array<BlockFilter::Lanes, N>& rows, std::size_t r) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(&rows) +
                                                           r * sizeof(BlockFilter::Lanes)));
  }
};

}  // namespace

}  // namespace kuvane
