#include "platform/ini_key_index.h"

#include <bit>

#include "platform/shift_jis.h"

namespace kuvane::ini {
namespace {

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Both names are read from their first byte on, so a lead byte in one meets a lead byte in the
// other wherever they are equal so far.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i])) {
      if (a[i] != b[i]) return false;
      if (++i < a.size() && a[i] != b[i]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

std::uint64_t HashName(std::string_view name) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  const auto add = [&h](char c) { h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL; };
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsLeadByte(name[i])) {
      add(name[i]);
      if (++i < name.size()) add(name[i]);
    } else {
      add(FoldAscii(name[i]));
    }
  }
  return Mix(h);
}

std::size_t TableSize(std::size_t count) {
  return count == 0 ? 0 : std::bit_ceil(count + count / 3 + 1);
}

void NumberIndex::Grow(std::size_t size) {
  std::vector<Slot> old(size);
  old.swap(slots_);
  for (const Slot slot : old) {
    if (slot.number != kNone)
      slots_[Probe(slots_, slot.hash, [](std::uint32_t) { return false; })] = slot;
  }
}

}  // namespace kuvane::ini
