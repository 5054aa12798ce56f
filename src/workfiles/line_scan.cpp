#include "workfiles/line_scan.h"

#include <vector>

#include "workfiles/kernel_choice.h"

namespace kuvane {

std::span<const LineScanKernel* const> AvailableLineScanKernels() {
  static const std::vector<const LineScanKernel*> kernels = KernelsThisProcessorRuns(
#if defined(KUVANE_X86_KERNELS)
      kPlainLineScanKernel, WiderKernels<LineScanKernel>{&kSse2LineScanKernel, &kAvx2LineScanKernel,
                                                         &kAvx512LineScanKernel});
#else
      kPlainLineScanKernel, WiderKernels<LineScanKernel>{});
#endif
  return kernels;
}

const LineScanKernel& FastestLineScanKernel() { return *AvailableLineScanKernels().back(); }

}  // namespace kuvane
