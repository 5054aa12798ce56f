#pragma once

// Full-width / half-width conversion in five groups (hiragana, katakana, Latin letters, digits,
// other symbols), each left alone, widened or narrowed as its option says. A value outside a
// group's range converts nothing in that group.

#include <string_view>

#include "convert/character_walk.h"
#include "platform/settings.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

class WidthConversion : public LineTransform {
 public:
  explicit WidthConversion(const WidthGroupOptions& options);
  void Chunk(std::string_view chunk, PassOutput& out) override { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) override { walk_.Finish(out); }

 private:
  CharacterMap map_;
  CharacterWalk walk_{map_};
};

}  // namespace kuvane
