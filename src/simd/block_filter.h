#pragma once

// The bytes that may begin a character that a walk must look at, as a few byte ranges that a
// block scan kernel tests many bytes at once against. It may take in more than the walk needs:
// such a character is looked up and written as it stands.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/shift_jis.h"

namespace kuvane {

struct BlockFilter {
  static constexpr std::size_t kMaxRanges = 5;
  // One lead byte a pair: those of the character tables, 0x81 to 0x83.
  static constexpr std::size_t kMaxPairs = 3;
  static constexpr std::size_t kMaxPairDeltas = 4;
  // The fewest trail bytes a run of pairs must cover to be patched rather than looked up.
  static constexpr std::size_t kMinPairDeltaTrails = 4;
  // The lanes of an AVX2 vector. The SSE2 kernel loads the first 16, the AVX-512 kernel
  // broadcasts the first.
  static constexpr std::size_t kLaneCount = 32;

  // A lead byte whose characters with a trail byte in `trail` may change.
  struct Pair {
    std::uint8_t lead = 0;
    ByteRange trail{0, 0};
  };
  // Characters lead, t for each t in `trail` that become lead + lead_delta, t + trail_delta.
  struct PairDelta {
    std::uint8_t lead = 0;
    ByteRange trail{0, 0};
    std::uint8_t lead_delta = 0;
    std::uint8_t trail_delta = 0;
  };
  // One byte repeated in every lane, as the kernels compare it.
  struct alignas(kLaneCount) Lanes {
    std::array<std::uint8_t, kLaneCount> byte{};
  };

  std::array<ByteRange, kMaxRanges> singles{};
  std::size_t single_count = 0;
  std::array<Pair, kMaxPairs> pairs{};
  std::size_t pair_count = 0;

  // The bounds above in lanes: the first byte of a range, and its last minus its first.
  std::array<Lanes, kMaxRanges> single_first{};
  std::array<Lanes, kMaxRanges> single_span{};
  std::array<Lanes, kMaxPairs> pair_lead{};
  std::array<Lanes, kMaxPairs> trail_first{};
  std::array<Lanes, kMaxPairs> trail_span{};

  // Every character the map changes keeps its size, so the output of a chunk is its copy
  // with those characters rewritten where they stand.
  bool same_size = false;
  // Each single-byte range holds no lead byte and every byte of it changes by the same
  // amount, `single_delta[r]`: a kernel then rewrites them in the copy many bytes at once.
  bool singles_by_delta = false;
  std::array<Lanes, kMaxRanges> single_delta{};
  // With `same_size`, the longest runs of a pair's trail bytes whose characters all change by one
  // amount: a kernel patches them in the copy many bytes at once, and looks up the others. Their
  // characters are distinct, so one lane is in at most one of them.
  std::array<PairDelta, kMaxPairDeltas> pair_deltas{};
  std::size_t pair_delta_count = 0;
  std::array<Lanes, kMaxPairDeltas> delta_lead{};
  std::array<Lanes, kMaxPairDeltas> delta_trail_first{};
  std::array<Lanes, kMaxPairDeltas> delta_trail_span{};
  std::array<Lanes, kMaxPairDeltas> delta_lead_add{};
  std::array<Lanes, kMaxPairDeltas> delta_trail_add{};
};

}  // namespace kuvane
