#pragma once

// The line scans written once for the kernels whose vector is narrower than a block (SSE2,
// AVX2): `V` is the instruction set's vector (sse2/vector.h, avx2/vector.h). As in
// generic/block_scan.h, each kernel's file instantiates these with its own struct, and nothing
// here calls an inline function of another header. A block cut by the span's end goes to the
// plain kernel, so nothing past the span is read.

#include <cstddef>
#include <cstdint>

#include "simd/line_scan.h"

namespace kuvane::generic {

template <typename V>
void EitherByte(const char* p, std::size_t n, char a, char b, std::uint64_t* masks) {
  using Vector = typename V::Vector;
  const Vector first = V::Splat(static_cast<std::uint8_t>(a));
  const Vector second = V::Splat(static_cast<std::uint8_t>(b));
  std::size_t block = 0;
  for (; n - block >= kBlockBytes; block += kBlockBytes) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < kBlockBytes; k += V::kLanes) {
      const Vector bytes = V::Load(p + block + k);
      bits |= std::uint64_t{V::MaskOf(V::Or(V::Equal(bytes, first), V::Equal(bytes, second)))} << k;
    }
    *masks++ = bits;
  }
  if (block != n) kPlainLineScanKernel.either_byte(p + block, n - block, a, b, masks);
}

template <typename V>
void LineBytes(const char* p, std::size_t n, LineByteSet set, LineByteMasks* masks) {
  using Vector = typename V::Vector;
  const bool blank = set == LineByteSet::Blank;
  const Vector newline = V::Splat('\n');
  // Blank: the bytes up to 0x40 are those that their minimum with it leaves alone.
  const Vector low = V::Splat(blank ? 0x40 : '\r');
  const Vector other = V::Splat(blank ? 0x81 : '\r');
  std::size_t block = 0;
  for (; n - block >= kBlockBytes; block += kBlockBytes) {
    std::uint64_t newlines = 0;
    std::uint64_t allowed = 0;
    for (std::size_t k = 0; k < kBlockBytes; k += V::kLanes) {
      const Vector x = V::Load(p + block + k);
      const Vector lf = V::Equal(x, newline);
      const Vector in = blank ? V::Equal(V::Min(x, low), x) : lf;
      newlines |= std::uint64_t{V::MaskOf(lf)} << k;
      allowed |= std::uint64_t{V::MaskOf(V::Or(in, V::Equal(x, other)))} << k;
    }
    *masks++ = LineByteMasks{newlines, allowed};
  }
  if (block != n) kPlainLineScanKernel.line_bytes(p + block, n - block, set, masks);
}

template <typename V>
LineEnds FindLineEnds(const char* p, std::size_t n) {
  using Vector = typename V::Vector;
  // A check for both found every 64 vectors.
  constexpr std::size_t kRound = 64 * V::kLanes;
  bool crlf = false;
  bool lone_lf = n != 0 && p[0] == '\n';
  std::size_t i = n != 0 ? 1 : 0;
  // A vector a step, each byte beside the byte before it.
  const Vector newline = V::Splat('\n');
  const Vector cr = V::Splat('\r');
  while (i + V::kLanes <= n) {
    Vector pairs = V::Zero();
    Vector alone = V::Zero();
    const std::size_t stop = n - i >= kRound + V::kLanes ? i + kRound : n - (V::kLanes - 1);
    for (; i < stop; i += V::kLanes) {
      const Vector lf = V::Equal(V::Load(p + i), newline);
      const Vector after_cr = V::Equal(V::Load(p + i - 1), cr);
      pairs = V::Or(pairs, V::And(lf, after_cr));
      alone = V::Or(alone, V::AndNot(after_cr, lf));
    }
    crlf |= V::MaskOf(pairs) != 0;
    lone_lf |= V::MaskOf(alone) != 0;
    if (crlf && lone_lf) return LineEnds{true, true};
  }
  for (; i < n; ++i) {
    if (p[i] == '\n') (p[i - 1] == '\r' ? crlf : lone_lf) = true;
  }
  return LineEnds{crlf, lone_lf};
}

}  // namespace kuvane::generic
