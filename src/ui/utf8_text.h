#pragma once

// The texts the engine hands to the window (messages, captions, prompts, filters) are UTF-8.

#include <QString>
#include <string_view>

namespace kuvane::ui {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kuvane::ui
