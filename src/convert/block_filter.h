#pragma once

// The bytes that may begin a character a finished CharacterMap changes, as a few byte ranges
// that a block scan kernel tests many bytes against at once. It may take in more than the map
// changes: such a character is looked up and written as it stands.

#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/character_map.h"

namespace kuvane {

struct BlockFilter {
  static constexpr std::size_t kMaxRanges = 5;
  // Lanes for the widest kernel: 32 bytes a step. A narrower kernel reads the first lanes.
  static constexpr std::size_t kLaneCount = 32;

  // A lead byte whose characters with a trail byte in `trail` may change.
  struct Pair {
    std::uint8_t lead = 0;
    ByteRange trail{0, 0};
  };
  // One byte repeated in every lane, as the kernels compare it.
  struct alignas(kLaneCount) Lanes {
    std::array<std::uint8_t, kLaneCount> byte{};
  };

  std::array<ByteRange, kMaxRanges> singles{};
  std::size_t single_count = 0;
  std::array<Pair, detail::kTableLeads> pairs{};
  std::size_t pair_count = 0;

  // The bounds above in lanes: the first byte of a range, and its last minus its first.
  std::array<Lanes, kMaxRanges> single_first{};
  std::array<Lanes, kMaxRanges> single_span{};
  std::array<Lanes, detail::kTableLeads> pair_lead{};
  std::array<Lanes, detail::kTableLeads> trail_first{};
  std::array<Lanes, detail::kTableLeads> trail_span{};

  // Every character the map changes keeps its size, so the output of a chunk is its copy
  // with those characters rewritten where they stand.
  bool same_size = false;
  // Each single-byte range holds no lead byte and every byte of it changes by the same
  // amount, `single_delta[r]`: a kernel then rewrites them in the copy many bytes at once.
  bool singles_by_delta = false;
  std::array<Lanes, kMaxRanges> single_delta{};
};

BlockFilter BuildBlockFilter(const CharacterMap& map);

}  // namespace kuvane
