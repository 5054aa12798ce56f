#pragma once

// The options of the character conversions, plain values that the settings store and the
// dialogs edit.

#include <array>
#include <cstdint>

namespace kuvane {

// The width conversion's choice for each character group, 0 leaving the group alone.
struct WidthGroupOptions {
  std::int16_t hiragana = 0;
  std::int16_t katakana = 0;
  std::int16_t alpha = 0;
  std::int16_t digit = 0;
  std::int16_t other = 0;
  bool operator==(const WidthGroupOptions&) const = default;
};

// The symbol conversion's choice for each of the groups 1 to 7.
using SymbolGroupOptions = std::array<std::int16_t, 7>;

// The dash conversion's rules, each 0 for off and any other value for on.
struct DashOptions {
  std::int16_t kana = 0;    // a hyphen after kana becomes the long-vowel mark
  std::int16_t digits = 0;  // a dash between digits becomes a hyphen
  std::int16_t join = 0;    // a run of long-vowel marks after kana becomes one
  bool operator==(const DashOptions&) const = default;
};

}  // namespace kuvane
