#pragma once

// The toolbar's 16 x 15 button images and the program icon, drawn in code.

#include <QIcon>
#include <QImage>

namespace kuvane::ui {

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;
inline constexpr int kToolbarImageCount = 22;  // one per toolbar button, in toolbar order

QImage ToolbarImage(int index);
QIcon ProgramIcon();

}  // namespace kuvane::ui
