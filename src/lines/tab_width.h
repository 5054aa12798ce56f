#pragma once

// The tab width that the expansion and the viewer use.

#include <cstdint>

namespace kuvane {

// The tab width of a profile that holds none, and the width that stands in for a stored width
// below 1, which gives no tab stops.
inline constexpr std::int16_t kDefaultTabWidth = 4;

// The tab width the expansion and the viewer use; the stored value itself is kept.
inline int EffectiveTabWidth(int tab_width) { return tab_width < 1 ? kDefaultTabWidth : tab_width; }

}  // namespace kuvane
