#pragma once

// Finding a newline (or a tab) in the short spans a chunk covers. The library's memchr pays a fixed
// cost per call that dominates on lines of a few dozen bytes; this inline scan does not.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kuvane::scan {

inline const char* FindByte(const char* p, std::size_t n, char byte) {
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i wanted = _mm_set1_epi8(byte);
    const auto match = [&](const char* at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    };
    const char* const end = p + n;
    // Two blocks a round: one branch for 32 bytes.
    while (end - p >= 32) {
      const unsigned mask = match(p) | match(p + 16) << 16;
      if (mask != 0) return p + __builtin_ctz(mask);
      p += 32;
    }
    if (end - p >= 16) {
      if (const unsigned mask = match(p)) return p + __builtin_ctz(mask);
      p += 16;
    }
    if (p == end) return nullptr;
    // The rest in one load that ends with the span, the bytes already seen shifted out.
    const char* const last = end - 16;
    const unsigned mask = match(last) >> (p - last);
    return mask != 0 ? p + __builtin_ctz(mask) : nullptr;
  }
#endif
  return static_cast<const char*>(std::memchr(p, byte, n));
}

inline const char* FindNewline(const char* p, std::size_t n) { return FindByte(p, n, '\n'); }

// Bit k for each byte among p[0..n), n <= kBlockBytes, that is `a` or `b`.
inline std::uint64_t BytesBits(const char* p, std::size_t n, char a, char b) {
#if defined(__SSE2__)
  if (n == kBlockBytes) {
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < kBlockBytes; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second));
      bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << k;
    }
    return bits;
  }
#endif
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < n; ++k) bits |= std::uint64_t{p[k] == a || p[k] == b} << k;
  return bits;
}

inline std::uint64_t NewlineBits(const char* p, std::size_t n) {
  return BytesBits(p, n, '\n', '\n');
}

// The newlines of a span one after another, found a block at a time: a line costs a bit scan,
// not a search of its own.
class NewlineCursor {
 public:
  NewlineCursor(const char* begin, const char* end) : block_(begin), end_(end) { Load(); }
  // The next newline, or null at the end.
  const char* Next() {
    while (bits_ == 0) {
      if (end_ - block_ <= static_cast<std::ptrdiff_t>(kBlockBytes)) return nullptr;
      block_ += kBlockBytes;
      Load();
    }
    const char* const newline = block_ + __builtin_ctzll(bits_);
    bits_ &= bits_ - 1;
    return newline;
  }

 private:
  void Load() {
    const auto left = static_cast<std::size_t>(end_ - block_);
    bits_ = NewlineBits(block_, left < kBlockBytes ? left : kBlockBytes);
  }

  const char* block_;
  const char* end_;
  std::uint64_t bits_ = 0;
};

// Copies 32 bytes from `src` to `dst` and returns the mask of the newlines among them (bit i
// for byte i).
inline unsigned CopyAndFindNewlines(char* dst, const char* src) {
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), high);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, newline))) |
         static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, newline))) << 16;
#else
  unsigned mask = 0;
  for (unsigned i = 0; i < 32; ++i) {
    dst[i] = src[i];
    if (src[i] == '\n') mask |= 1u << i;
  }
  return mask;
#endif
}

// Copies `n` bytes from `src` to `dst` with every newline written as CR LF; returns how many
// bytes were written. `dst` needs room for 2 * n + 32 bytes: a round stores 32 bytes at once.
inline std::size_t CopyWithCrLf(char* dst, const char* src, std::size_t n) {
  char* const begin = dst;
  const char* const end = src + n;
  while (end - src >= 32) {
    const unsigned mask = CopyAndFindNewlines(dst, src);
    if (mask == 0) {
      dst += 32;
      src += 32;
      continue;
    }
    // Up to the first newline; the round after stores the rest one byte further on.
    const auto at = static_cast<unsigned>(__builtin_ctz(mask));
    dst[at] = '\r';
    dst[at + 1] = '\n';
    dst += at + 2;
    src += at + 1;
  }
  for (; src != end; ++src) {
    if (*src == '\n') *dst++ = '\r';
    *dst++ = *src;
  }
  return static_cast<std::size_t>(dst - begin);
}

// Text as a reader in text mode takes it from raw bytes: the CR of every CR LF pair is dropped
// (a lone CR stays). Works in place; returns the new size.
inline std::size_t DropCrOfCrLf(char* p, std::size_t n) {
  char* const end = p + n;
  const char* nl = FindNewline(p, n);
  if (nl == nullptr) return n;
  char* o = p + (nl - p);
  const char* from = o;  // the bytes from here on move down to `o`
  for (;;) {
    // `from` points at a newline; the byte before it, as read, was moved to o[-1]: a CR there
    // is dropped.
    if (from != p && from[-1] == '\r') --o;
    const char* next = FindNewline(from + 1, static_cast<std::size_t>(end - from - 1));
    const char* const stop = next != nullptr ? next : end;
    const auto size = static_cast<std::size_t>(stop - from);
    if (o != from) std::memmove(o, from, size);
    o += size;
    if (next == nullptr) break;
    from = next;
  }
  return static_cast<std::size_t>(o - p);
}

}  // namespace kuvane::scan
