#pragma once

// The vector kernels: loops over text that test many bytes at once. Each family of them (the
// block scans of the character walks, the line scans of the line passes) has one kernel an
// instruction set: plain C++, built everywhere and the one the others are held to, and on x86-64
// SSE2, AVX2 and AVX-512, each in that set's folder and compiled for its instructions
// (cmake/Kernels.cmake). One set is chosen a run, for every family alike.
//
// The words the kernels share:
//   block   64 bytes of text: the bytes one mask covers.
//   mask    a 64-bit word of a block, bit k for its byte k.
//   vector  the bytes one register of an instruction set holds (16 for SSE2, 32 for AVX2, 64 for
//           AVX-512); a kernel takes a block a vector at a time.
//   lane    one byte of a vector.
//   strip   the blocks whose masks one call fills, into the caller's array of kStripBlocks: a call
//           is paid for once for many blocks, and the masks stay in the first-level cache.

#include <cstddef>
#include <string_view>

namespace kuvane {

inline constexpr std::size_t kBlockBytes = 64;
inline constexpr std::size_t kStripBlocks = 64;
inline constexpr std::size_t kStripBytes = kStripBlocks * kBlockBytes;  // 4 KiB

// The instruction sets a kernel is written in, the narrowest first.
enum class InstructionSet { Plain, Sse2, Avx2, Avx512 };

// "plain", "sse2", "avx2" or "avx512": the names of the kernels and of KUVANE_KERNEL's values.
std::string_view InstructionSetName(InstructionSet set);

// The instruction set of the kernels this run uses, in every family: the widest this processor
// runs, unless KUVANE_KERNEL names another that it runs. A value it cannot run, or one that names
// no kernel, is refused on standard error, once, and the widest is used.
InstructionSet ChosenInstructionSet();

}  // namespace kuvane
