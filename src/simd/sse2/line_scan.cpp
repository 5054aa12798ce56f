// The SSE2 line scan kernel: 16 bytes a comparison, the baseline of x86-64.

#include "simd/generic/line_scan.h"
#include "simd/sse2/vector.h"

namespace kuvane {

const LineScanKernel kSse2LineScanKernel = {"sse2", generic::EitherByte<Sse2>,
                                            generic::LineBytes<Sse2>, generic::FindLineEnds<Sse2>};

}  // namespace kuvane
