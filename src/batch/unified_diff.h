#pragma once

// The unified diff of a file's bytes and the bytes the conversions make of them, and the line
// figures of --stats. Lines are compared as bytes, line ends included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/option_text.h"

namespace kuvane::batch {

// The lines of `text`, each with its newline; the last may lack one.
std::vector<std::string_view> SplitLines(std::string_view text);

enum class EditKind { Keep, Delete, Insert };
struct Edit {
  EditKind kind;
  std::size_t old_line;  // Keep and Delete: the line of the original
  std::size_t new_line;  // Keep and Insert: the line of the result
};

// A shortest edit script from `before` to `after`. When the two differ in more lines than a
// shortest script is worth searching for, the lines are paired in order instead (the passes
// never add or move lines, only change or delete them), which still gives `after` exactly.
std::vector<Edit> DiffLines(const std::vector<std::string_view>& before,
                            const std::vector<std::string_view>& after);

// "--- a/NAME", "+++ b/NAME" and the hunks with three lines of context; empty when the texts
// are equal. Each line is decoded from Shift-JIS with `decode`; a character it cannot show is
// written as \xNN for each of its bytes.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        TextConverter decode);

struct LineFigures {
  std::uint64_t lines_read = 0;
  std::uint64_t lines_written = 0;
  std::uint64_t lines_deleted = 0;
  std::uint64_t bytes_changed = 0;  // bytes of the original's lines changed or deleted
};
LineFigures CountChanges(std::string_view before, std::string_view after);

}  // namespace kuvane::batch
