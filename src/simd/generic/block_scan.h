#pragma once

// The block scan written once for the kernels whose vector is narrower than a block (SSE2,
// AVX2): `V` is the instruction set's vector (sse2/vector.h, avx2/vector.h), with a
// PairCandidates of the kernel's own: `candidates` with the lead bytes among `bytes`, the text's
// p[at..at + kLanes), whose trail byte a pair of the filter takes in. Each kernel's file
// instantiates these with its struct, local to that file, so that every copy is compiled for its
// own instructions alone. For the same reason nothing here calls an inline function of another
// header (std::min, IsLeadByte, ...): the linker could keep a copy compiled for AVX2 for the whole
// program.

#include <cstddef>
#include <cstdint>

#include "platform/shift_jis.h"
#include "simd/block_filter.h"
#include "simd/block_kernel.h"

namespace kuvane::generic {

// The lanes of `bytes` in first..first + span, as 0xFF each. The lanes below `first` wrap round
// to large offsets, so one unsigned comparison tests both ends: with first 0x41 and span 0x19
// (A..Z), 'C' gives offset 0x02 = min(0x02, 0x19) and is in; '@' gives 0xFF, whose min with
// 0x19 is 0x19 != 0xFF, and is out.
template <typename V>
typename V::Vector InRange(typename V::Vector bytes, typename V::Vector first,
                           typename V::Vector span) {
  const typename V::Vector offset = V::Sub(bytes, first);
  return V::Equal(V::Min(offset, span), offset);
}

template <typename V>
BlockMasks ClassifyBlock(const BlockFilter& filter, const std::uint8_t* p, std::size_t n,
                         std::size_t from) {
  using Vector = typename V::Vector;
  const Vector lead_first_low = V::Splat(kLeadBytesLow.first);
  const Vector lead_span_low = V::Splat(kLeadBytesLow.last - kLeadBytesLow.first);
  const Vector lead_first_high = V::Splat(kLeadBytesHigh.first);
  const Vector lead_span_high = V::Splat(kLeadBytesHigh.last - kLeadBytesHigh.first);
  BlockMasks masks;
  const std::size_t end = from + kBlockBytes < n ? from + kBlockBytes : n;
  for (std::size_t k = from; k < end; k += V::kLanes) {
    // A vector that would run past the text is read as its last lanes' worth of bytes instead.
    const std::size_t at = k < n - V::kLanes ? k : n - V::kLanes;
    const Vector bytes = V::Load(p + at);
    const Vector leads = V::Or(InRange<V>(bytes, lead_first_low, lead_span_low),
                               InRange<V>(bytes, lead_first_high, lead_span_high));
    Vector candidates = V::Zero();
    // At most kMaxRanges rounds, which the compiler may lay out one after another.
    for (std::size_t r = 0; r < BlockFilter::kMaxRanges && r < filter.single_count; ++r) {
      candidates = V::Or(candidates, InRange<V>(bytes, V::Row(filter.single_first, r),
                                                V::Row(filter.single_span, r)));
    }
    if (filter.pair_count != 0) candidates = V::PairCandidates(filter, p, n, at, bytes, candidates);
    const std::uint64_t lead_bits = V::MaskOf(leads);
    const std::uint64_t candidate_bits = V::MaskOf(candidates);
    if (at >= from) {
      masks.leads |= lead_bits << (at - from);
      masks.candidates |= candidate_bits << (at - from);
    } else {
      masks.leads |= lead_bits >> (from - at);
      masks.candidates |= candidate_bits >> (from - at);
    }
  }
  return masks;
}

template <typename V>
void Classify(const BlockFilter& filter, const std::uint8_t* p, std::size_t n, std::size_t from,
              std::size_t count, BlockMasks* masks) {
  for (std::size_t b = 0; b < count && from < n; ++b, from += kBlockBytes) {
    masks[b] = ClassifyBlock<V>(filter, p, n, from);
  }
}

// The vector data[k..k + kLanes) patched where `starts` is set; returns the bits of the pairs
// patched, which are among the `candidates` to look up. With `kPairs`, `carry` holds the trail
// delta of the previous vector's last lane, and is left holding this vector's; `has_next` says
// whether data[k + kLanes] is in the data: a lead byte in the last lane without it is left alone.
template <typename V, bool kPairs>
typename V::Bits PatchVector(const BlockFilter& filter, std::size_t singles, char* at,
                             bool has_next, typename V::Bits starts, typename V::Bits candidates,
                             std::uint32_t& carry) {
  using Vector = typename V::Vector;
  using Bits = typename V::Bits;
  const Vector copy = V::Load(at);
  const Vector at_start = V::LanesOf(starts);
  Vector add = V::Zero();
  for (std::size_t r = 0; r < singles; ++r) {
    const Vector hit = V::And(
        at_start, InRange<V>(copy, V::Row(filter.single_first, r), V::Row(filter.single_span, r)));
    add = V::Add(add, V::And(hit, V::Row(filter.single_delta, r)));
  }
  Bits patched = 0;
  if constexpr (kPairs) {
    std::uint32_t next_carry = 0;
    // Only a character to look up can be patched.
    if (candidates != 0) {
      Vector pair_hits = V::Zero();
      Vector trail_add = V::Zero();
      // Lane k of `next` is the trail byte of a lead byte in lane k.
      const Vector next = has_next ? V::Load(at + 1) : V::ShiftDown(copy);
      const Vector leads = has_next ? at_start : V::And(at_start, V::ShiftDown(V::Splat(0xFF)));
      for (std::size_t r = 0; r < filter.pair_delta_count; ++r) {
        const Vector hit = V::And(V::And(leads, V::Equal(copy, V::Row(filter.delta_lead, r))),
                                  InRange<V>(next, V::Row(filter.delta_trail_first, r),
                                             V::Row(filter.delta_trail_span, r)));
        pair_hits = V::Or(pair_hits, hit);
        add = V::Add(add, V::And(hit, V::Row(filter.delta_lead_add, r)));
        trail_add = V::Or(trail_add, V::And(hit, V::Row(filter.delta_trail_add, r)));
      }
      patched = static_cast<Bits>(V::MaskOf(pair_hits));
      // The trail deltas one lane up, onto their trail bytes; the last lane's goes to the next
      // vector.
      add = V::Add(add, V::ShiftUp(trail_add));
      next_carry = V::LastLane(trail_add);
    }
    // The previous vector's last trail delta, onto this vector's first byte.
    add = V::Add(add, V::FirstLane(carry));
    carry = next_carry;
  }
  V::Store(at, V::Add(copy, add));
  return patched;
}

template <typename V, bool kPairs>
void PatchVectors(const BlockFilter& filter, char* data, std::size_t size,
                  const std::uint64_t* starts, std::uint64_t* bits) {
  using Bits = typename V::Bits;
  const std::size_t singles = filter.singles_by_delta ? filter.single_count : 0;
  std::uint32_t carry = 0;
  std::size_t k = 0;
  // A block's masks are read and written once, so that no vector waits for the last one's bits.
  for (std::size_t block = 0; k + V::kLanes <= size; ++block) {
    const std::uint64_t block_starts = starts[block];
    const std::uint64_t block_bits = bits[block];
    std::uint64_t cleared = 0;
    for (std::size_t shift = 0; shift < kBlockBytes && k + V::kLanes <= size;
         shift += V::kLanes, k += V::kLanes) {
      const Bits patched = PatchVector<V, kPairs>(filter, singles, data + k, k + V::kLanes < size,
                                                  static_cast<Bits>(block_starts >> shift),
                                                  static_cast<Bits>(block_bits >> shift), carry);
      cleared |= static_cast<std::uint64_t>(patched) << shift;
    }
    bits[block] = block_bits & ~cleared;
  }
  if (k == size) return;
  // The bytes after the last vector one at a time, the trail byte of its last lane patched.
  data[k] = static_cast<char>(static_cast<std::uint32_t>(data[k]) + carry);
  PatchBytes(filter, data, k, size, starts, bits);
}

template <typename V>
void Patch(const BlockFilter& filter, char* data, std::size_t size, const std::uint64_t* starts,
           std::uint64_t* bits) {
  if (filter.pair_delta_count != 0) {
    PatchVectors<V, true>(filter, data, size, starts, bits);
  } else {
    PatchVectors<V, false>(filter, data, size, starts, bits);
  }
}

}  // namespace kuvane::generic
