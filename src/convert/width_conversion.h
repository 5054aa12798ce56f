#pragma once

// Full-width / half-width conversion in five groups (hiragana, katakana, Latin letters, digits,
// other symbols), each left alone, widened or narrowed as its option says. A value outside a
// group's range converts nothing in that group.

#include "convert/character_walk.h"
#include "convert/conversion_options.h"

namespace kuvane {

class WidthConversion : public CharacterConversion {
 public:
  explicit WidthConversion(const WidthGroupOptions& options);
};

}  // namespace kuvane
