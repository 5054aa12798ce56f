// The plain line scan kernel: a byte at a time, the reference the others are held to.

#include <cstddef>
#include <cstdint>

#include "simd/line_scan.h"

namespace kuvane {

namespace {

void EitherByte(const char* p, std::size_t n, char a, char b, std::uint64_t* masks) {
  for (std::size_t block = 0; block < n; block += kBlockBytes) {
    const std::size_t stop = n - block < kBlockBytes ? n - block : kBlockBytes;
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < stop; ++k) {
      const char c = p[block + k];
      bits |= std::uint64_t{c == a || c == b} << k;
    }
    *masks++ = bits;
  }
}

void LineBytes(const char* p, std::size_t n, LineByteSet set, LineByteMasks* masks) {
  const bool blank = set == LineByteSet::Blank;
  for (std::size_t block = 0; block < n; block += kBlockBytes) {
    const std::size_t stop = n - block < kBlockBytes ? n - block : kBlockBytes;
    LineByteMasks m;
    for (std::size_t k = 0; k < stop; ++k) {
      const auto c = static_cast<unsigned char>(p[block + k]);
      const auto bit = std::uint64_t{1} << k;
      if (c == '\n') m.newlines |= bit;
      if (blank ? c <= 0x40 || c == 0x81 : c == '\r' || c == '\n') m.allowed |= bit;
    }
    *masks++ = m;
  }
}

LineEnds FindLineEnds(const char* p, std::size_t n) {
  LineEnds ends;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != '\n') continue;
    (i != 0 && p[i - 1] == '\r' ? ends.crlf : ends.lone_lf) = true;
    if (ends.crlf && ends.lone_lf) break;
  }
  return ends;
}

}  // namespace

const LineScanKernel kPlainLineScanKernel = {"plain", EitherByte, LineBytes, FindLineEnds};

}  // namespace kuvane
