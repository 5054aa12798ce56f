/*
 * Turns a finished CharacterMap into the byte ranges and deltas that the block kernels compare and
 * add. One pass over the single bytes and one over the table's lead bytes find what changes, and
 * both can clear `same_size`. The later steps depend on that flag: deltas for single bytes and for
 * pairs are offered only while it holds. Each bound is finally spread over a full set of lanes, so
 * a kernel can load it without further work.
 */
#include "convert/block_filter.h"

#include <algorithm>
#include <vector>

namespace kuvane {

namespace {

BlockFilter::Lanes LanesOf(std::uint8_t byte) {
  BlockFilter::Lanes lanes;
  lanes.byte.fill(byte);
  return lanes;
}

// The runs of bytes that change, then the closest runs joined until few enough are left.
std::vector<ByteRange> ChangingRuns(const std::array<bool, 256>& changes) {
  std::vector<ByteRange> runs;
  for (std::size_t b = 0; b < 256; ++b) {
    if (!changes[b]) continue;
    if (!runs.empty() && runs.back().last + 1u == b) {
      runs.back().last = static_cast<std::uint8_t>(b);
    } else {
      runs.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b)});
    }
  }
  // Each round closes the narrowest gap, the leftmost on a tie. Joining 41-43 and 45-46 gives
  // 41-46, which takes in the unchanged 44: the filter stays correct, but BuildBlockFilter then
  // finds no common delta for that range.
  while (runs.size() > BlockFilter::kMaxRanges) {
    std::size_t closest = 0;
    for (std::size_t k = 1; k + 1 < runs.size(); ++k) {
      if (runs[k + 1].first - runs[k].last < runs[closest + 1].first - runs[closest].last) {
        closest = k;
      }
    }
    runs[closest].last = runs[closest + 1].last;
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
  }
  return runs;
}

// The runs of each pair's trail bytes whose characters change by one amount, the longest first,
// as many as the filter holds; a run shorter than kMinPairDeltaTrails is left to the look-up.
std::vector<BlockFilter::PairDelta> PairDeltaRuns(const CharacterMap& map,
                                                  const BlockFilter& filter) {
  std::vector<BlockFilter::PairDelta> runs;
  for (std::size_t r = 0; r < filter.pair_count; ++r) {
    const BlockFilter::Pair& pair = filter.pairs[r];
    // Reset for each pair, so that a run never goes on from the previous lead byte's.
    bool open = false;
    // `t` is wider than a byte so that the loop ends when the last trail byte is 0xFF.
    for (unsigned t = pair.trail.first; t <= pair.trail.last; ++t) {
      const auto trail = static_cast<std::uint8_t>(t);
      const CharacterMap::Output& code = map.CodeOutput(pair.lead, trail);
      // Deltas are taken modulo 256, as the kernels add them: a lead byte going from 0x83 to 0x82
      // has delta 0xFF, and 0x83 + 0xFF wraps to 0x82.
      const auto lead_delta = static_cast<std::uint8_t>(code.bytes[0] - pair.lead);
      const auto trail_delta = static_cast<std::uint8_t>(code.bytes[1] - trail);
      if (code.from_source || code.size != 2 || (lead_delta == 0 && trail_delta == 0)) {
        // Closing the run here keeps this trail byte out of it; otherwise a later character with
        // the same deltas would stretch `last` across it.
        open = false;
        continue;
      }
      if (open && runs.back().lead_delta == lead_delta && runs.back().trail_delta == trail_delta) {
        runs.back().trail.last = trail;
        continue;
      }
      runs.push_back({pair.lead, {trail, trail}, lead_delta, trail_delta});
      open = true;
    }
  }
  const auto length = [](const BlockFilter::PairDelta& run) {
    return static_cast<std::size_t>(run.trail.last - run.trail.first) + 1;
  };
  std::erase_if(runs, [&](const BlockFilter::PairDelta& run) {
    return length(run) < BlockFilter::kMinPairDeltaTrails;
  });
  // Sorted before the cut below, so that the shortest runs are the ones dropped; equal lengths
  // keep their lead and trail order.
  std::stable_sort(runs.begin(), runs.end(),
                   [&](const BlockFilter::PairDelta& a, const BlockFilter::PairDelta& b) {
                     return length(a) > length(b);
                   });
  if (runs.size() > BlockFilter::kMaxPairDeltas) runs.resize(BlockFilter::kMaxPairDeltas);
  return runs;
}

}  // namespace

BlockFilter BuildBlockFilter(const CharacterMap& map) {
  BlockFilter filter;
  filter.same_size = true;
  std::array<bool, 256> changes{};
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const CharacterMap::Output& rule = map.ByteOutput(byte);
    // A kana byte counts as changing whatever its rule holds, and always rules out `same_size`.
    changes[b] = rule.kind == CharacterMap::kKana ||
                 (rule.kind == CharacterMap::kSingle && map.ByteMapped(byte));
    if (changes[b] && (rule.kind == CharacterMap::kKana || rule.size != 1)) {
      filter.same_size = false;
    }
  }

  for (std::size_t lead = 0; lead < detail::kTableLeads; ++lead) {
    const auto lead_byte = static_cast<std::uint8_t>(detail::kFirstTableLead + lead);
    int first = -1;
    int last = -1;
    for (int t = 0; t < 256; ++t) {
      const auto code = static_cast<SjisCode>(lead_byte * 256 + t);
      if (!map.CodeMapped(code)) continue;
      if (map.CodeOutput(lead_byte, static_cast<std::uint8_t>(t)).size != 2) {
        filter.same_size = false;
      }
      // Only the outermost mapped trail bytes are kept: if just 0x60 and 0x79 are mapped, the pair
      // spans 0x60-0x79 and those between are candidates too.
      if (first < 0) first = t;
      last = t;
    }
    if (first < 0) continue;
    filter.pairs[filter.pair_count++] = {
        lead_byte, {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last)}};
  }

  const std::vector<ByteRange> runs = ChangingRuns(changes);
  std::copy(runs.begin(), runs.end(), filter.singles.begin());
  filter.single_count = runs.size();

  // Assumed true until a byte in the loop below disproves it; one misfit turns it off for all
  // ranges.
  filter.singles_by_delta = filter.same_size && filter.single_count > 0;
  for (std::size_t r = 0; r < filter.single_count; ++r) {
    const ByteRange range = filter.singles[r];
    filter.single_first[r] = LanesOf(range.first);
    filter.single_span[r] = LanesOf(static_cast<std::uint8_t>(range.last - range.first));
    // The range's first byte sets the delta that the others must match. If 0x61 becomes 0x41 the
    // delta is 0xE0, and 0x62 must become 0x42.
    const auto delta =
        static_cast<std::uint8_t>(map.ByteOutput(range.first).bytes[0] - range.first);
    filter.single_delta[r] = LanesOf(delta);
    for (unsigned b = range.first; b <= range.last; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      const CharacterMap::Output& rule = map.ByteOutput(byte);
      if (rule.kind != CharacterMap::kSingle || !map.ByteMapped(byte) ||
          static_cast<std::uint8_t>(rule.bytes[0] - b) != delta) {
        filter.singles_by_delta = false;
      }
    }
  }
  for (std::size_t r = 0; r < filter.pair_count; ++r) {
    const BlockFilter::Pair& pair = filter.pairs[r];
    filter.pair_lead[r] = LanesOf(pair.lead);
    filter.trail_first[r] = LanesOf(pair.trail.first);
    filter.trail_span[r] = LanesOf(static_cast<std::uint8_t>(pair.trail.last - pair.trail.first));
  }

  // Returning here leaves `pair_delta_count` at 0, so that no pair is patched in place when sizes
  // may differ.
  if (!filter.same_size) return filter;
  const std::vector<BlockFilter::PairDelta> deltas = PairDeltaRuns(map, filter);
  std::copy(deltas.begin(), deltas.end(), filter.pair_deltas.begin());
  filter.pair_delta_count = deltas.size();
  for (std::size_t r = 0; r < filter.pair_delta_count; ++r) {
    const BlockFilter::PairDelta& run = filter.pair_deltas[r];
    filter.delta_lead[r] = LanesOf(run.lead);
    filter.delta_trail_first[r] = LanesOf(run.trail.first);
    filter.delta_trail_span[r] =
        LanesOf(static_cast<std::uint8_t>(run.trail.last - run.trail.first));
    filter.delta_lead_add[r] = LanesOf(run.lead_delta);
    filter.delta_trail_add[r] = LanesOf(run.trail_delta);
  }
  return filter;
}

}  // namespace kuvane
