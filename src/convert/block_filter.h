#pragma once

// The block filter of a finished CharacterMap: the bytes that may begin a character it changes.

#include "convert/character_map.h"
#include "simd/block_filter.h"

namespace kuvane {

static_assert(BlockFilter::kMaxPairs == detail::kTableLeads, "a pair for each lead of the tables");

BlockFilter BuildBlockFilter(const CharacterMap& map);

}  // namespace kuvane
