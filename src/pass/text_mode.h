#pragma once

// How text mode reads the bytes a file holds: a Ctrl-Z byte ends the text, and a CR LF pair is
// one newline, its CR belonging to the line end and not to the line's text (a lone CR is text).
// Every reader of text (the file reader, the pieces of a pass, the chunk counter) follows these
// rules from here.

#include <cstddef>
#include <cstring>

namespace kuvane {

inline constexpr char kCtrlZ = 0x1A;

// Where the text ends among data[0..size): at its first Ctrl-Z, which is no byte of it; null
// where the text goes on past them.
inline const char* FindTextEnd(const char* data, std::size_t size) {
  return static_cast<const char*>(std::memchr(data, kCtrlZ, size));
}

// Whether bytes read so far end with a CR that waits for the next byte: only that byte tells
// whether the CR is a pair's, so a reader holds it back and keeps a CR LF pair in one run.
inline bool EndsWithHeldCr(const char* data, std::size_t size) {
  return size != 0 && data[size - 1] == '\r';
}

// The bytes of text before the newline at line[newline], a line feed: all of them but the CR of
// a CR LF pair.
inline std::size_t TextBeforeNewline(const char* line, std::size_t newline) {
  return newline != 0 && line[newline - 1] == '\r' ? newline - 1 : newline;
}

}  // namespace kuvane
