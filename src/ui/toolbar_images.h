#pragma once

// The toolbar's 16 x 15 button images, one per command, and the program icon, both shipped as
// resources.

#include <QIcon>

namespace kuvane::ui {

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

// The image of command `id`'s button; a null icon for a command without one.
QIcon ToolbarIcon(int id);
QIcon ProgramIcon();

}  // namespace kuvane::ui
