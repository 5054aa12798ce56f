#pragma once

// The AVX2 vector, 32 lanes, with the operations the shared loops of simd/generic/ take it by.
// Local to each file that includes it, as are the loops instantiated with it; only a file
// compiled for AVX2 includes it.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "simd/block_filter.h"

namespace kuvane {

namespace {

struct Avx2 {
  using Vector = __m256i;
  using Bits = std::uint32_t;  // a bit a lane
  static constexpr std::size_t kLanes = 32;

  static Vector Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, Vector v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static Vector Splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
  static Vector Zero() { return _mm256_setzero_si256(); }
  static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector AndNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static Vector Add(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
  static Vector Sub(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
  static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
  // Bit k for the top bit of lane k.
  static std::uint32_t MaskOf(Vector v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
  }

  // Lane k is 0xFF where bit k of `bits` is set: each byte of the word is copied into the 8 lanes
  // it stands for, and lane k keeps only bit k % 8 of it. Bits 0b101 give lanes 05 05 05 ..,
  // masked with 01 02 04 .. to 01 00 04 00 .., which compare equal to the mask in lanes 0 and 2.
  static Vector LanesOf(Bits bits) {
    const __m256i word = _mm256_set1_epi32(static_cast<int>(bits));
    const __m256i spread =
        _mm256_shuffle_epi8(word, _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                   2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
  }
  // Lane k takes lane k + 1, the last lane 0. The shift by a byte works within each 16-byte half,
  // so the upper half's first byte is brought down first.
  static Vector ShiftDown(Vector v) {
    const __m256i upper = _mm256_permute2x128_si256(v, v, 0x81);
    return _mm256_alignr_epi8(upper, v, 1);
  }
  // Lane k takes lane k - 1, the first lane 0: the upper half takes the lane below it from the
  // lower half.
  static Vector ShiftUp(Vector v) {
    const __m256i lower = _mm256_permute2x128_si256(v, v, 0x08);
    return _mm256_alignr_epi8(v, lower, 15);
  }
  static std::uint32_t LastLane(Vector v) {
    return static_cast<std::uint32_t>(_mm256_extract_epi8(v, 31));
  }
  // `byte` in the first lane, the others 0.
  static Vector FirstLane(std::uint32_t byte) {
    return _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(byte)));
  }

  // Row r of the filter's `rows`, addressed from the array itself: its elements are contiguous
  // from its start.
  template <std::size_t N>
  static Vector Row(const std::array<BlockFilter::Lanes, N>& rows, std::size_t r) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(reinterpret_cast<const char*>(&rows) +
                                                              r * sizeof(BlockFilter::Lanes)));
  }
};

}  // namespace

}  // namespace kuvane
