// The AVX2 line scan kernel: 32 bytes a comparison, two to a block. This file alone is compiled
// for AVX2, BMI2 and POPCNT, and the kernel is offered only where the processor has them.
//
// Nothing here may call an inline function of a header: one compiled for AVX2 here could be the
// copy the linker keeps for the whole program and run on a processor without it. The intrinsics
// are always inlined, and the loops and helpers are local to the file.

#include "simd/generic/line_scan.h"
#include "simd/avx2/vector.h"

namespace kuvane {

const LineScanKernel kAvx2LineScanKernel = {"avx2", generic::EitherByte<Avx2>,
                                            generic::LineBytes<Avx2>, generic::FindLineEnds<Avx2>};

}  // namespace kuvane
