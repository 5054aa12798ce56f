// The SSE2 kernel: 16 bytes a comparison, the baseline of x86-64. A block cut by the span's end
// goes to the plain kernel, so nothing past the span is read.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "workfiles/line_scan.h"

namespace kuvane {

namespace {

static_assert(kScanBlockBytes == 64, "a block is four registers");

std::uint64_t Bits(__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }

__m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

void EitherByte(const char* p, std::size_t n, char a, char b, std::uint64_t* masks) {
  const __m128i first = _mm_set1_epi8(a);
  const __m128i second = _mm_set1_epi8(b);
  std::size_t block = 0;
  for (; n - block >= kScanBlockBytes; block += kScanBlockBytes) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < kScanBlockBytes; k += 16) {
      const __m128i bytes = Load(p + block + k);
      bits |= Bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second))) << k;
    }
    *masks++ = bits;
  }
  if (block != n) kPlainLineScanKernel.either_byte(p + block, n - block, a, b, masks);
}

void LineBytes(const char* p, std::size_t n, LineByteSet set, LineByteMasks* masks) {
  const bool blank = set == LineByteSet::Blank;
  const __m128i newline = _mm_set1_epi8('\n');
  // Blank: the bytes up to 0x40 are those that their minimum with it leaves alone.
  const __m128i low = _mm_set1_epi8(blank ? '\x40' : '\r');
  const __m128i other = _mm_set1_epi8(blank ? '\x81' : '\r');
  std::size_t block = 0;
  for (; n - block >= kScanBlockBytes; block += kScanBlockBytes) {
    std::uint64_t newlines = 0;
    std::uint64_t allowed = 0;
    for (std::size_t k = 0; k < kScanBlockBytes; k += 16) {
      const __m128i x = Load(p + block + k);
      const __m128i lf = _mm_cmpeq_epi8(x, newline);
      const __m128i in = blank ? _mm_cmpeq_epi8(_mm_min_epu8(x, low), x) : lf;
      newlines |= Bits(lf) << k;
      allowed |= Bits(_mm_or_si128(in, _mm_cmpeq_epi8(x, other))) << k;
    }
    *masks++ = LineByteMasks{newlines, allowed};
  }
  if (block != n) kPlainLineScanKernel.line_bytes(p + block, n - block, set, masks);
}

LineEnds FindLineEnds(const char* p, std::size_t n) {
  bool crlf = false;
  bool lone_lf = n != 0 && p[0] == '\n';
  std::size_t i = n != 0 ? 1 : 0;
  // Sixteen bytes a step, each beside the byte before it; a check now and then for both found.
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (i + 16 <= n) {
    __m128i pairs = _mm_setzero_si128();
    __m128i alone = _mm_setzero_si128();
    const std::size_t stop = n - i >= 1024 + 16 ? i + 1024 : n - 15;
    for (; i < stop; i += 16) {
      const __m128i lf = _mm_cmpeq_epi8(Load(p + i), newline);
      const __m128i after_cr = _mm_cmpeq_epi8(Load(p + i - 1), cr);
      pairs = _mm_or_si128(pairs, _mm_and_si128(lf, after_cr));
      alone = _mm_or_si128(alone, _mm_andnot_si128(after_cr, lf));
    }
    crlf |= _mm_movemask_epi8(pairs) != 0;
    lone_lf |= _mm_movemask_epi8(alone) != 0;
    if (crlf && lone_lf) return LineEnds{true, true};
  }
  for (; i < n; ++i) {
    if (p[i] == '\n') (p[i - 1] == '\r' ? crlf : lone_lf) = true;
  }
  return LineEnds{crlf, lone_lf};
}

}  // namespace

const LineScanKernel kSse2LineScanKernel = {"sse2", EitherByte, LineBytes, FindLineEnds};

}  // namespace kuvane
