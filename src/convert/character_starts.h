#pragma once

// Character boundaries found from a byte that a search has hit, without walking the text before
// it. A byte that is not a lead byte always ends a character (it is a single byte or a trail
// byte), so the byte after it begins one; from there on, the bytes of a run of lead-byte values
// pair up. Looking back from a byte to the last such end, or to a position known to begin a
// character, tells whether it begins one.
//
// The searches report where one of a set of bytes stands, sixteen bytes at a time.

#include <cstddef>
#include <cstdint>

#include "convert/sjis_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kuvane::starts {

// Whether p[k] begins a character, given that p[known] (known <= k) does.
inline bool StartsCharacter(const std::uint8_t* p, std::size_t known, std::size_t k) {
  std::size_t j = k;
  while (j > known && IsLeadByte(p[j - 1])) --j;
  return ((k - j) & 1) == 0;
}

// The start of the character that ends at p[k - 1], given that p[k] and p[known] begin
// characters and known < k.
inline std::size_t PreviousStart(const std::uint8_t* p, std::size_t known, std::size_t k) {
  return StartsCharacter(p, known, k - 1) ? k - 1 : k - 2;
}

// A set of byte values as up to four ranges.
struct ByteRanges {
  struct Range {
    std::uint8_t first = 1;
    std::uint8_t last = 0;  // empty
  };
  Range ranges[4];

  constexpr bool Has(std::uint8_t b) const {
    for (const Range& r : ranges) {
      if (static_cast<std::uint8_t>(b - r.first) <= static_cast<std::uint8_t>(r.last - r.first) &&
          r.first <= r.last) {
        return true;
      }
    }
    return false;
  }
};

// Calls visit(k) for every k in [from, n) in increasing order where p[k] is in `set`; visit
// returns the position the search goes on from (at least k + 1; n or more ends it).
template <typename Visit>
void ForEachByteIn(const std::uint8_t* p, std::size_t from, std::size_t n, const ByteRanges& set,
                   Visit visit) {
  std::size_t k = from;
#if defined(__SSE2__)
  if (n - from >= 16) {
    __m128i first[4];
    __m128i span[4];
    int count = 0;
    for (const ByteRanges::Range& r : set.ranges) {
      if (r.first > r.last) continue;
      first[count] = _mm_set1_epi8(static_cast<char>(r.first));
      span[count] = _mm_set1_epi8(static_cast<char>(r.last - r.first));
      ++count;
    }
    // The hits among p[at..at + 16), from p[k] on.
    const auto hits = [&](std::size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      __m128i hit = _mm_setzero_si128();
      for (int r = 0; r < count; ++r) {
        const __m128i offset = _mm_sub_epi8(bytes, first[r]);
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_min_epu8(offset, span[r]), offset));
      }
      return static_cast<unsigned>(_mm_movemask_epi8(hit)) >> (k - at) << (k - at);
    };
    while (k < n) {
      // The last piece is read as the text's last 16 bytes, the ones seen already masked off.
      const std::size_t at = k + 16 <= n ? k : n - 16;
      unsigned bits = hits(at);
      k = at + 16;
      while (bits != 0) {
        const std::size_t hit = at + static_cast<std::size_t>(__builtin_ctz(bits));
        const std::size_t next = visit(hit);
        if (next >= at + 16) {
          k = next;
          break;
        }
        bits &= ~0u << (next - at);
      }
    }
    return;
  }
#endif
  while (k < n) k = set.Has(p[k]) ? visit(k) : k + 1;
}

}  // namespace kuvane::starts
