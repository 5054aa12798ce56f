#include "convert/block_kernel.h"

#include <vector>

#include "workfiles/kernel_choice.h"

namespace kuvane {

std::span<const BlockKernel* const> AvailableBlockKernels() {
  static const std::vector<const BlockKernel*> kernels = KernelsThisProcessorRuns(
#if defined(KUVANE_X86_KERNELS)
      kPlainBlockKernel,
      WiderKernels<BlockKernel>{&kSse2BlockKernel, &kAvx2BlockKernel, &kAvx512BlockKernel});
#else
      kPlainBlockKernel, WiderKernels<BlockKernel>{});
#endif
  return kernels;
}

const BlockKernel& FastestBlockKernel() { return *AvailableBlockKernels().back(); }

}  // namespace kuvane
