// The AVX-512 line scan kernel: one block, 64 bytes, a step, its masks straight from the
// comparisons. This file alone is compiled for AVX-512 F and BW and for BMI2, and the kernel is
// offered only where the processor has them.
//
// Nothing here may call an inline function of a header: one compiled for AVX-512 here could be
// the copy the linker keeps for the whole program and run on a processor without it. The
// intrinsics are always inlined, and the helpers below are local to the file.
//
// A block cut by the span's end is read with a masked load, which touches no byte of a lane
// masked off (nor faults on it); its comparisons are masked too, as the lanes past the span hold
// 0, a byte that some of the sets take in.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "simd/line_scan.h"

namespace kuvane {

namespace {

static_assert(kBlockBytes == 64, "a block is one register");

// The lanes of the block from `block` that lie in p[0..n).
__mmask64 LanesIn(std::size_t block, std::size_t n) {
  const std::size_t left = n - block;
  return left >= kBlockBytes
             ? ~__mmask64{0}
             : static_cast<__mmask64>(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(left)));
}

__m512i LoadLanes(__mmask64 lanes, const char* at) { return _mm512_maskz_loadu_epi8(lanes, at); }

void EitherByte(const char* p, std::size_t n, char a, char b, std::uint64_t* masks) {
  const __m512i first = _mm512_set1_epi8(a);
  const __m512i second = _mm512_set1_epi8(b);
  std::size_t block = 0;
  for (; n - block >= kBlockBytes; block += kBlockBytes) {
    const __m512i bytes = _mm512_loadu_si512(p + block);
    *masks++ = _mm512_cmpeq_epi8_mask(bytes, first) | _mm512_cmpeq_epi8_mask(bytes, second);
  }
  if (block == n) return;
  const __mmask64 lanes = LanesIn(block, n);
  const __m512i bytes = LoadLanes(lanes, p + block);
  *masks = _mm512_mask_cmpeq_epi8_mask(lanes, bytes, first) |
           _mm512_mask_cmpeq_epi8_mask(lanes, bytes, second);
}

template <LineByteSet kSet>
LineByteMasks Classify(__mmask64 lanes, __m512i x) {
  const __mmask64 newlines = _mm512_mask_cmpeq_epi8_mask(lanes, x, _mm512_set1_epi8('\n'));
  if constexpr (kSet == LineByteSet::Blank) {
    return LineByteMasks{newlines,
                         _mm512_mask_cmple_epu8_mask(lanes, x, _mm512_set1_epi8('\x40')) |
                             _mm512_mask_cmpeq_epi8_mask(lanes, x, _mm512_set1_epi8('\x81'))};
  } else {
    return LineByteMasks{newlines,
                         newlines | _mm512_mask_cmpeq_epi8_mask(lanes, x, _mm512_set1_epi8('\r'))};
  }
}

template <LineByteSet kSet>
void LineBytesOf(const char* p, std::size_t n, LineByteMasks* masks) {
  std::size_t block = 0;
  for (; n - block >= kBlockBytes; block += kBlockBytes) {
    *masks++ = Classify<kSet>(~__mmask64{0}, _mm512_loadu_si512(p + block));
  }
  if (block == n) return;
  const __mmask64 lanes = LanesIn(block, n);
  *masks = Classify<kSet>(lanes, LoadLanes(lanes, p + block));
}

void LineBytes(const char* p, std::size_t n, LineByteSet set, LineByteMasks* masks) {
  if (set == LineByteSet::Blank) {
    LineBytesOf<LineByteSet::Blank>(p, n, masks);
  } else {
    LineBytesOf<LineByteSet::Empty>(p, n, masks);
  }
}

LineEnds FindLineEnds(const char* p, std::size_t n) {
  // A block's CRs moved a lane on, the last of the block before carried into lane 0: the bytes
  // that follow a CR. A LF at p[0] follows none.
  std::uint64_t pairs = 0;
  std::uint64_t alone = 0;
  std::uint64_t carry = 0;
  const __m512i newline = _mm512_set1_epi8('\n');
  const __m512i cr = _mm512_set1_epi8('\r');
  std::size_t block = 0;
  while (n - block >= kBlockBytes) {
    // A check for both found every 32 blocks.
    const std::size_t whole = (n - block) / kBlockBytes;
    const std::size_t stop = block + (whole < 32 ? whole : 32) * kBlockBytes;
    for (; block < stop; block += kBlockBytes) {
      const __m512i x = _mm512_loadu_si512(p + block);
      const std::uint64_t lf = _mm512_cmpeq_epi8_mask(x, newline);
      const std::uint64_t crs = _mm512_cmpeq_epi8_mask(x, cr);
      const std::uint64_t after_cr = crs << 1 | carry;
      carry = crs >> 63;
      pairs |= lf & after_cr;
      alone |= lf & ~after_cr;
    }
    if (pairs != 0 && alone != 0) return LineEnds{true, true};
  }
  if (block != n) {
    const __mmask64 lanes = LanesIn(block, n);
    const __m512i x = LoadLanes(lanes, p + block);
    const std::uint64_t lf = _mm512_mask_cmpeq_epi8_mask(lanes, x, newline);
    const std::uint64_t after_cr = _mm512_mask_cmpeq_epi8_mask(lanes, x, cr) << 1 | carry;
    pairs |= lf & after_cr;
    alone |= lf & ~after_cr;
  }
  return LineEnds{pairs != 0, alone != 0};
}

}  // namespace

const LineScanKernel kAvx512LineScanKernel = {"avx512", EitherByte, LineBytes, FindLineEnds};

}  // namespace kuvane
