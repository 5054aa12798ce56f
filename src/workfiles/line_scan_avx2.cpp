// The AVX2 kernel: 32 bytes a comparison, two to a block. This file alone is compiled for AVX2,
// BMI2 and POPCNT, and the kernel is offered only where the processor has them.
//
// Nothing here may call an inline function of a header: one compiled for AVX2 here could be the
// copy the linker keeps for the whole program and run on a processor without it. The intrinsics
// are always inlined, and the helpers below are local to the file. A block cut by the span's end
// goes to the plain kernel, so nothing past the span is read.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "workfiles/line_scan.h"

namespace kuvane {

namespace {

static_assert(kScanBlockBytes == 64, "a block is two registers");

__m256i Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The bits of a block from its two halves.
std::uint64_t Bits(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

void EitherByte(const char* p, std::size_t n, char a, char b, std::uint64_t* masks) {
  const __m256i first = _mm256_set1_epi8(a);
  const __m256i second = _mm256_set1_epi8(b);
  const auto hits = [&](const char* at) {
    const __m256i bytes = Load(at);
    return _mm256_or_si256(_mm256_cmpeq_epi8(bytes, first), _mm256_cmpeq_epi8(bytes, second));
  };
  std::size_t block = 0;
  for (; n - block >= kScanBlockBytes; block += kScanBlockBytes) {
    *masks++ = Bits(hits(p + block), hits(p + block + 32));
  }
  if (block != n) kPlainLineScanKernel.either_byte(p + block, n - block, a, b, masks);
}

void LineBytes(const char* p, std::size_t n, LineByteSet set, LineByteMasks* masks) {
  const bool blank = set == LineByteSet::Blank;
  const __m256i newline = _mm256_set1_epi8('\n');
  // Blank: the bytes up to 0x40 are those that their minimum with it leaves alone.
  const __m256i low = _mm256_set1_epi8(blank ? '\x40' : '\r');
  const __m256i other = _mm256_set1_epi8(blank ? '\x81' : '\r');
  std::size_t block = 0;
  for (; n - block >= kScanBlockBytes; block += kScanBlockBytes) {
    const __m256i x0 = Load(p + block);
    const __m256i x1 = Load(p + block + 32);
    const __m256i lf0 = _mm256_cmpeq_epi8(x0, newline);
    const __m256i lf1 = _mm256_cmpeq_epi8(x1, newline);
    const __m256i in0 = blank ? _mm256_cmpeq_epi8(_mm256_min_epu8(x0, low), x0) : lf0;
    const __m256i in1 = blank ? _mm256_cmpeq_epi8(_mm256_min_epu8(x1, low), x1) : lf1;
    *masks++ =
        LineByteMasks{Bits(lf0, lf1), Bits(_mm256_or_si256(in0, _mm256_cmpeq_epi8(x0, other)),
                                           _mm256_or_si256(in1, _mm256_cmpeq_epi8(x1, other)))};
  }
  if (block != n) kPlainLineScanKernel.line_bytes(p + block, n - block, set, masks);
}

LineEnds FindLineEnds(const char* p, std::size_t n) {
  bool crlf = false;
  bool lone_lf = n != 0 && p[0] == '\n';
  std::size_t i = n != 0 ? 1 : 0;
  // 32 bytes a step, each beside the byte before it; a check now and then for both found.
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  while (i + 32 <= n) {
    __m256i pairs = _mm256_setzero_si256();
    __m256i alone = _mm256_setzero_si256();
    const std::size_t stop = n - i >= 2048 + 32 ? i + 2048 : n - 31;
    for (; i < stop; i += 32) {
      const __m256i lf = _mm256_cmpeq_epi8(Load(p + i), newline);
      const __m256i after_cr = _mm256_cmpeq_epi8(Load(p + i - 1), cr);
      pairs = _mm256_or_si256(pairs, _mm256_and_si256(lf, after_cr));
      alone = _mm256_or_si256(alone, _mm256_andnot_si256(after_cr, lf));
    }
    crlf |= _mm256_movemask_epi8(pairs) != 0;
    lone_lf |= _mm256_movemask_epi8(alone) != 0;
    if (crlf && lone_lf) return LineEnds{true, true};
  }
  for (; i < n; ++i) {
    if (p[i] == '\n') (p[i - 1] == '\r' ? crlf : lone_lf) = true;
  }
  return LineEnds{crlf, lone_lf};
}

}  // namespace

const LineScanKernel kAvx2LineScanKernel = {"avx2", EitherByte, LineBytes, FindLineEnds};

}  // namespace kuvane
