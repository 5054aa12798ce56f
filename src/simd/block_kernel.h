#pragma once

// The block scan kernels: each one classifies the bytes of a strip of blocks against a
// BlockFilter, and rewrites where they lie the characters of a run that the filter patches by an
// amount. They give the same bits and bytes; the plain kernel is the one the others are tested
// against, beside the character-by-character walk.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "simd/block_filter.h"
#include "simd/kernels.h"

namespace kuvane {

// For one block, a mask each: the bytes in the lead-byte range, and the bytes that the filter
// takes in.
struct BlockMasks {
  std::uint64_t leads = 0;
  std::uint64_t candidates = 0;
};

// The shortest text a kernel classifies: one SSE2 vector.
inline constexpr std::size_t kMinBlockScanBytes = 16;

struct BlockKernel {
  std::string_view name;
  // The masks of `count` blocks of a text of n >= kMinBlockScanBytes bytes, one after another
  // from p[from] (the last may be cut short by the text's end, and blocks past it are left
  // alone): bit k of masks[b] is of p[from + b * kBlockBytes + k]. A kernel reads nothing outside
  // p[0..n), and a lead byte at p[n - 1] is taken in as though its trail byte might be one.
  void (*classify)(const BlockFilter& filter, const std::uint8_t* p, std::size_t n,
                   std::size_t from, std::size_t count, BlockMasks* masks);
  // Rewrites in data[0..size) the characters that begin where the bit is set in `starts` (bit
  // k of starts[b] is of data[b * kBlockBytes + k]) and that the filter patches by an amount:
  // with `singles_by_delta`, a byte in a single-byte range gets its range's delta; a lead byte
  // whose trail byte lies in data[0..size) in the run of one of the filter's `pair_deltas`
  // gets its lead delta and the trail byte its trail delta. `bits`, laid out as `starts`, hold
  // the double-byte characters the caller would look up, every such pair among them: the
  // kernel clears the bit of each pair it patched and leaves the others. It reads and writes
  // nothing outside data[0..size).
  void (*patch)(const BlockFilter& filter, char* data, std::size_t size,
                const std::uint64_t* starts, std::uint64_t* bits);
};

// What `patch` does, one byte at a time, from data[from] on: the plain kernel, and the bytes
// past a faster kernel's last vector, whose trail byte delta it has already added.
void PatchBytes(const BlockFilter& filter, char* data, std::size_t from, std::size_t size,
                const std::uint64_t* starts, std::uint64_t* bits);

// The kernels this processor runs, the plain one first.
std::span<const BlockKernel* const> AvailableBlockKernels();
// The kernel the conversions use: that of ChosenInstructionSet().
const BlockKernel& ChosenBlockKernel();

// Each kernel, defined in its instruction set's folder; a kernel the build leaves out is absent.
extern const BlockKernel kPlainBlockKernel;
#if defined(KUVANE_X86_KERNELS)
extern const BlockKernel kSse2BlockKernel;
extern const BlockKernel kAvx2BlockKernel;
extern const BlockKernel kAvx512BlockKernel;
#endif

}  // namespace kuvane
