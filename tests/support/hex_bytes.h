#pragma once

// Bytes as hexadecimal pairs, so that a failed comparison of Shift-JIS text can be read.

#include <cstdio>
#include <string>
#include <string_view>

namespace kuvane::testing {

inline std::string Hex(std::string_view bytes) {
  std::string text;
  char part[4];
  for (unsigned char b : bytes) {
    std::snprintf(part, sizeof part, "%02X ", b);
    text += part;
  }
  return text;
}

}  // namespace kuvane::testing
