#pragma once

// Half-width / full-width conversion of seven fixed groups of punctuation and symbols, each
// with its own direction: 0 none, 1 widen, 2 narrow; any other value converts nothing in that
// group.

#include <array>
#include <cstdint>
#include <string_view>

#include "convert/character_walk.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

class SymbolConversion : public LineTransform {
 public:
  explicit SymbolConversion(const std::array<std::int16_t, 7>& options);
  void Chunk(std::string_view chunk, PassOutput& out) override { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) override { walk_.Finish(out); }

 private:
  CharacterMap map_;
  CharacterWalk walk_{map_};
};

}  // namespace kuvane
