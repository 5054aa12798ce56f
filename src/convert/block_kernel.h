#pragma once

// The block scan kernels: each one classifies the bytes of a block of a chunk against a
// BlockFilter and rewrites the filter's single bytes in a copy of the block, in its own
// instruction set. They give the same bits and bytes; the plain kernel is built everywhere
// and is the one the others are tested against, beside the character-by-character walk.
//
// A kernel that needs instructions beyond the build's baseline lives in a file of its own,
// compiled for them, and is offered only when the processor has them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "convert/block_filter.h"

namespace kuvane {

// The bytes a kernel scans at once, as the bits of one word.
inline constexpr std::size_t kBlockBytes = 64;

// For one block, a bit per byte: the bytes in the lead-byte range, and the bytes that the
// filter takes in.
struct BlockMasks {
  std::uint64_t leads = 0;
  std::uint64_t candidates = 0;
};

struct BlockKernel {
  std::string_view name;
  // The masks of the block that begins at p[from] of a chunk of n >= kKernelMinChunk bytes;
  // bit k is of p[from + k]. A kernel reads nothing outside p[0..n).
  BlockMasks (*classify)(const BlockFilter& filter, const std::uint8_t* p, std::size_t n,
                         std::size_t from);
  // Adds its range's delta to each byte of block[0..size) that is in a single-byte range of a
  // filter with `singles_by_delta` and whose bit in `starts` is set. It may rewrite up to
  // kKernelSlack bytes past `size` too; the caller leaves them room and never writes them out.
  void (*patch_singles)(const BlockFilter& filter, char* block, std::size_t size,
                        std::uint64_t starts);
};

// The shortest chunk a kernel scans, and how far past a block it may write.
inline constexpr std::size_t kKernelMinChunk = 16;
inline constexpr std::size_t kKernelSlack = 31;

// The kernels this processor runs, the plain one first.
std::span<const BlockKernel* const> AvailableBlockKernels();
// The kernel the conversions use: the last, widest of the available ones.
const BlockKernel& FastestBlockKernel();

// Each kernel, defined in its own file; a kernel the build leaves out is absent here.
extern const BlockKernel kPlainBlockKernel;
#if defined(KUVANE_SSE2_KERNEL)
extern const BlockKernel kSse2BlockKernel;
#endif
#if defined(KUVANE_AVX2_KERNEL)
extern const BlockKernel kAvx2BlockKernel;
#endif

}  // namespace kuvane
