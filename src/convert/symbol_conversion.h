#pragma once

// Half-width / full-width conversion of seven fixed groups of punctuation and symbols, each
// with its own direction: 0 none, 1 widen, 2 narrow; any other value converts nothing in that
// group.

#include <array>
#include <cstdint>

#include "convert/character_walk.h"

namespace kuvane {

class SymbolConversion : public CharacterConversion {
 public:
  explicit SymbolConversion(const std::array<std::int16_t, 7>& options);
};

}  // namespace kuvane
