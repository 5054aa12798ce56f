#pragma once

// How a profile finds its sections and keys by name: names compared without regard to ASCII case
// (a double-byte character exactly), and open-addressing hash tables of numbers (of sections, of
// keys) that the caller hashes and compares, so that no name is copied to be indexed. Each slot
// keeps its number's hash beside it: a probe passes other names without reading them, and growing
// reads no name at all.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace kuvane::ini {

// No number: an empty slot, or a name not found.
inline constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Whether two Shift-JIS names are the same without regard to ASCII case. A trail byte may be an
// ASCII letter, and folding it would make two different characters equal, so double-byte
// characters are compared exactly.
bool SameName(std::string_view a, std::string_view b);
// A hash equal for names that SameName finds the same.
std::uint64_t HashName(std::string_view name);
// Spreads the bits of a hash over the low ones, which pick the slot.
std::uint64_t Mix(std::uint64_t h);

struct Slot {
  std::uint32_t number = kNone;  // kNone: empty
  std::uint32_t hash = 0;
};

// The slot in `slots` (a power of two of them, never all used) that holds a number `same` finds
// equal, or else the empty one where it belongs.
template <typename Same>
std::size_t Probe(std::span<const Slot> slots, std::uint64_t hash, Same same) {
  const auto h = static_cast<std::uint32_t>(hash);
  const std::size_t mask = slots.size() - 1;
  std::size_t i = h & mask;
  while (slots[i].number != kNone && !(slots[i].hash == h && same(slots[i].number))) {
    i = (i + 1) & mask;
  }
  return i;
}

// Room for `count` numbers, at most three quarters used: a power of two, or 0 for none.
std::size_t TableSize(std::size_t count);

// A table that grows as numbers are added.
class NumberIndex {
 public:
  template <typename Same>
  std::uint32_t Find(std::uint64_t hash, Same same) const {
    return slots_.empty() ? kNone : slots_[Probe(slots_, hash, same)].number;
  }

  // Adds `number` unless a number `same` finds equal is there already; returns the one there.
  template <typename Same>
  std::uint32_t FindOrAdd(std::uint64_t hash, std::uint32_t number, Same same) {
    if (TableSize(count_ + 1) > slots_.size()) Grow(TableSize(count_ + 1) * 2);
    Slot& slot = slots_[Probe(slots_, hash, same)];
    if (slot.number != kNone) return slot.number;
    slot = Slot{number, static_cast<std::uint32_t>(hash)};
    ++count_;
    return number;
  }

 private:
  void Grow(std::size_t size);

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace kuvane::ini
