#pragma once

// What a family of kernels must offer, checked against the processor on its own terms: the plain
// kernel first, SSE2 on every x86-64, then each wider kernel where the processor runs all that
// its file is compiled for, and the fastest the last of them.

#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

namespace kuvane::testing {

template <typename Kernel>
void ExpectTheKernelsOfThisProcessor(std::span<const Kernel* const> kernels,
                                     const Kernel& fastest) {
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(kernels.front()->name, "plain");
  EXPECT_EQ(&fastest, kernels.back());
#if defined(__x86_64__)
  ASSERT_GE(kernels.size(), 2u);
  EXPECT_EQ(kernels[1]->name, "sse2");
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("popcnt");
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("bmi2");
  // The wider kernels in order, each where the processor has all it needs.
  std::vector<std::string_view> wider;
  if (avx2) wider.push_back("avx2");
  if (avx512) wider.push_back("avx512");
  ASSERT_EQ(kernels.size(), 2 + wider.size());
  for (std::size_t k = 0; k < wider.size(); ++k) EXPECT_EQ(kernels[2 + k]->name, wider[k]);
#endif
}

}  // namespace kuvane::testing
