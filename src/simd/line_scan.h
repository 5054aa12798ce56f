#pragma once

// The line scan kernels: the masks of the bytes that the line passes look for (tabs, newlines,
// the bytes of a blank line), and the line ends of a whole piece. A call takes a whole span, so
// that a caller pays one call for a strip, not one a block. The kernels give the same bits; the
// plain one is the one the others are tested against.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "simd/kernels.h"

namespace kuvane {

// How the lines among some bytes end: whether a newline follows a CR (a CR LF pair) and whether
// one stands alone (a line feed alone; one at the very start counts as alone).
struct LineEnds {
  bool crlf = false;
  bool lone_lf = false;
};

// For one block, bit k for its byte k: the newlines, and the bytes a line that the byte test may
// delete can hold (the newlines among them).
struct LineByteMasks {
  std::uint64_t newlines = 0;
  std::uint64_t allowed = 0;
};

// Which bytes `line_bytes` lets through.
enum class LineByteSet {
  Empty,  // CR and LF
  Blank,  // every byte up to 0x40, and 0x81: one range instead of five bytes and a lead
};

struct LineScanKernel {
  std::string_view name;
  // For the (n + 63) / 64 blocks of p[0..n), one after another: bit k of masks[b] is set where
  // p[b * 64 + k] is `a` or `b`. Bits past p[n - 1] are clear, and nothing outside p[0..n) is
  // read.
  void (*either_byte)(const char* p, std::size_t n, char a, char b, std::uint64_t* masks);
  // The same blocks: their newlines, and the bytes of `set`.
  void (*line_bytes)(const char* p, std::size_t n, LineByteSet set, LineByteMasks* masks);
  // How the lines of p[0..n) end. May stop looking once both ends are found.
  LineEnds (*line_ends)(const char* p, std::size_t n);
};

// The kernels this processor runs, the plain one first.
std::span<const LineScanKernel* const> AvailableLineScanKernels();
// The kernel the passes use: that of ChosenInstructionSet().
const LineScanKernel& ChosenLineScanKernel();

// Each kernel, defined in its instruction set's folder; a kernel the build leaves out is absent.
extern const LineScanKernel kPlainLineScanKernel;
#if defined(KUVANE_X86_KERNELS)
extern const LineScanKernel kSse2LineScanKernel;
extern const LineScanKernel kAvx2LineScanKernel;
extern const LineScanKernel kAvx512LineScanKernel;
#endif

}  // namespace kuvane
