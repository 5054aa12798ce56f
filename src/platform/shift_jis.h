#pragma once

// The lead-byte rule of code page 932: a lead byte and the byte after it, whatever that is, form
// one double-byte character; every other byte is a character of its own. Everything that splits
// Shift-JIS text into characters (the conversions, the profile reader, the viewer) asks here.

#include <cstdint>

namespace kuvane {

struct ByteRange {
  std::uint8_t first;
  std::uint8_t last;
  constexpr bool Contains(std::uint8_t byte) const { return byte >= first && byte <= last; }
};

// 0x80, 0xA0 and 0xFD..0xFF are single bytes.
inline constexpr ByteRange kLeadBytesLow = {0x81, 0x9F};
inline constexpr ByteRange kLeadBytesHigh = {0xE0, 0xFC};

constexpr bool IsLeadByte(std::uint8_t byte) {
  return kLeadBytesLow.Contains(byte) || kLeadBytesHigh.Contains(byte);
}
constexpr bool IsLeadByte(char byte) { return IsLeadByte(static_cast<std::uint8_t>(byte)); }

// The bytes that may follow a lead byte in a character code page 932 defines.
inline constexpr ByteRange kTrailBytes = {0x40, 0xFC};
constexpr bool IsTrailByte(std::uint8_t byte) { return kTrailBytes.Contains(byte) && byte != 0x7F; }

}  // namespace kuvane
