#pragma once

// Finding a text in a file as the viewer shows it: read in text mode, numbered by chunks, and
// matched on whole Shift-JIS characters only (a match never starts on a trail byte). A match may
// run across the cut of a long line into chunks.
//
// Both searches read the file from its start. The scan keeps no state across a line end, so an
// index of where lines start can later let it begin at the line of the first row it needs.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workfiles/byte_stream.h"

namespace kuvane {

// A place in the text: the chunk (the viewer's row, counted from 0) and the byte in it.
struct TextPosition {
  std::int64_t row = 0;
  std::size_t offset = 0;
  auto operator<=>(const TextPosition&) const = default;
};

// The first match of `needle` (Shift-JIS bytes, no newline) that starts at or after `from` in
// `file`. Throws FileError when the file cannot be read.
std::optional<TextPosition> FindNext(const FileToRead& file, std::string_view needle,
                                     TextPosition from);

// The last match that starts before `before`.
std::optional<TextPosition> FindPrevious(const FileToRead& file, std::string_view needle,
                                         TextPosition before);

}  // namespace kuvane
