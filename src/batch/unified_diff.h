#pragma once

// The unified diff of a file's bytes and the bytes the conversions make of them, and the line
// figures of --stats. Lines are compared as bytes, line ends included.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
// The same with at most `most_edits` edits searched for (0: the lines paired in order at once).
std::vector<Edit> DiffLines(const std::vector<std::string_view>& before,
                            const std::vector<std::string_view>& after, std::size_t most_edits);

// "--- a/NAME", "+++ b/NAME" and the hunks with three lines of context, as LineComparison
// forms them; empty when the texts are equal. Each line is decoded from Shift-JIS with `decode`; a
// character it cannot show is written as \xNN for each of its bytes.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        TextConverter decode);

struct LineFigures {
  std::uint64_t lines_read = 0;
  std::uint64_t lines_written = 0;
  std::uint64_t lines_deleted = 0;
  std::uint64_t bytes_changed = 0;  // bytes of the original's lines changed or deleted
};
// The figures of a whole text, as LineComparison counts them.
LineFigures CountChanges(std::string_view before, std::string_view after);

// The figures, and with Diff the unified diff, of a file and its result as the result arrives,
// the file read alongside: the lines are held only from the last place where the two were
// alike, so a file of any size costs a few megabytes. Where a stretch of at least `sync_bytes`
// ends in seven lines alike in both, the stretch is compared by itself (a shortest script of a
// few hundred edits, else its lines paired in order; a text within `sync_bytes` is searched as
// DiffLines searches it), its last three lines kept as the next stretch's context. A stretch
// that reaches `most_bytes` without is compared with its lines paired in order (the passes
// never add or move lines), its hunk ending there.
class LineComparison {
 public:
  // `read_original` copies up to `max` bytes of the file to `dst`; 0 at its end.
  using Reader = std::function<std::size_t(char* dst, std::size_t max)>;
  // With `diff`, the unified diff is formed too, its lines decoded with `decode`.
  struct Diff {
    std::string name;
    TextConverter decode;
  };
  LineComparison(Reader read_original, std::optional<Diff> diff, std::size_t sync_bytes = 64 << 10,
                 std::size_t most_bytes = 1 << 20);
  // The result's bytes as they would be written, in pieces of any size.
  void Add(std::string_view result);
  // After the last Add: the figures of the whole file.
  LineFigures Finish();
  // Whether the result differs from the file, after Finish.
  bool changed() const { return changed_; }
  // The diff formed so far (all of it after Finish; empty when the two are alike), handed over.
  std::string TakeDiff() { return std::exchange(diff_text_, {}); }
  std::size_t diff_size() const { return diff_text_.size(); }

 private:
  bool ReadOriginalLine();
  void Held();
  std::size_t StretchEdits() const;
  void Count(std::size_t old_count, std::size_t new_count, std::size_t most_edits,
             std::size_t carried);
  void TryCut();

  Reader read_original_;
  std::optional<Diff> diff_;
  std::string diff_text_;
  bool changed_ = false;
  std::size_t new_base_ = 0;  // the number in the result of the first line held
  std::size_t sync_bytes_;
  std::size_t most_bytes_;
  std::string original_part_;  // a line of the file begun, not ended
  std::string result_part_;    // a line of the result begun, not ended
  bool original_ended_ = false;
  std::deque<std::string> old_lines_;  // since the last stretch counted
  std::deque<std::string> new_lines_;
  std::size_t held_bytes_ = 0;  // of both
  std::size_t old_bytes_ = 0;   // of the file's lines
  std::size_t old_base_ = 0;    // the number in the file of the first line held
  // Where each line of the file held is, by the hash of its bytes.
  std::unordered_multimap<std::size_t, std::size_t> old_at_;
  LineFigures figures_;
};

}  // namespace kuvane::batch
