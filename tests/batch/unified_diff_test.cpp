// The line diff behind --diff and --stats.

#include "batch/unified_diff.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch/locale_text.h"

namespace kuvane::batch {
namespace {

// Replays the edit scripts of DiffLines on random files and checks that they rebuild the new text,
// then pins the exact output of UnifiedDiff and the figures of CountChanges on small inputs. Apply
// does the replay and checks each step, while Changes counts the edits that are not kept lines.
// This converter is what the tests hand to UnifiedDiff for its text.
std::optional<std::string> ShiftJisToUtf8(std::string_view text) {
  return ConvertFromShiftJis(text, "UTF-8");
}

// The result the edit script builds out of `before` and `after`'s lines: `after` itself when
// the script is sound.
std::string Apply(const std::vector<std::string_view>& before,
                  const std::vector<std::string_view>& after, const std::vector<Edit>& edits) {
  std::string built;
  // The next unread line on each side. Keep moves both, Delete the old one and Insert the new one,
  // so a skipped or repeated line shows as a mismatch.
  std::size_t old_next = 0;
  std::size_t new_next = 0;
  for (const Edit& e : edits) {
    switch (e.kind) {
      case EditKind::Keep:
        EXPECT_EQ(e.old_line, old_next);
        EXPECT_EQ(e.new_line, new_next);
        EXPECT_EQ(before.at(e.old_line), after.at(e.new_line));
        built += before.at(old_next++);
        ++new_next;
        break;
      case EditKind::Delete:
        // The macro evaluates its arguments once, so the step inside it is taken once, also when
        // the check fails.
        EXPECT_EQ(e.old_line, old_next++);
        break;
      case EditKind::Insert:
        EXPECT_EQ(e.new_line, new_next);
        built += after.at(new_next++);
        break;
    }
  }
  // Catches a script that stops before the old lines run out. Missing new lines show when the
  // caller compares the built text with the whole result.
  EXPECT_EQ(old_next, before.size());
  return built;
}

std::size_t Changes(const std::vector<Edit>& edits) {
  std::size_t n = 0;
  for (const Edit& e : edits) n += e.kind != EditKind::Keep;
  return n;
}

TEST(UnifiedDiff, EditScriptsRebuildTheResult) {
  std::mt19937 random(15);
  // Few changes: a shortest script; every line changed: lines paired in order.
  for (const int percent_changed : {0, 2, 30, 100}) {
    for (int round = 0; round < 20; ++round) {
      std::string before;
      std::string after;
      const int lines = static_cast<int>(random() % 3000);
      for (int i = 0; i < lines; ++i) {
        const std::string line =
            std::string("l").append(std::to_string(random() % 50)).append("\n");
        before += line;
        if (static_cast<int>(random() % 100) >= percent_changed) {
          after += line;
        } else if (random() % 2 == 0) {
          after += "changed " + line;  // else deleted
        }
      }
      if (random() % 2 == 0) after += "no newline";
      const auto a = SplitLines(before);
      const auto b = SplitLines(after);
      const std::vector<Edit> edits = DiffLines(a, b);
      EXPECT_EQ(Apply(a, b, edits), after);
      if (percent_changed == 0) {
        EXPECT_EQ(Changes(edits), b.size() - std::min(a.size(), b.size()));
      }
    }
  }
}

TEST(UnifiedDiff, ShortestScriptOnASmallCase) {
  const auto a = SplitLines("a\nb\nc\nd\n");
  const auto b = SplitLines("a\nc\nx\nd\n");
  EXPECT_EQ(Changes(DiffLines(a, b)), 2u);  // b deleted, x inserted
  EXPECT_EQ(UnifiedDiff("n", "a\nb\nc\nd\n", "a\nc\nx\nd\n", ShiftJisToUtf8),
            "--- a/n\n+++ b/n\n@@ -1,4 +1,4 @@\n a\n-b\n c\n+x\n d\n");
  EXPECT_EQ(UnifiedDiff("n", "same\n", "same\n", ShiftJisToUtf8), "");
  // Everything deleted, and a file made of nothing.
  EXPECT_EQ(UnifiedDiff("n", "x\n", "", ShiftJisToUtf8), "--- a/n\n+++ b/n\n@@ -1 +0,0 @@\n-x\n");
  // A range of one line is written without its count, and an empty side as 0,0.
  EXPECT_EQ(UnifiedDiff("n", "", "y", ShiftJisToUtf8),
            "--- a/n\n+++ b/n\n@@ -0,0 +1 @@\n+y\n\\ No newline at end of file\n");
}

TEST(UnifiedDiff, HunksMergeWhenTheirContextsMeet) {
  std::string before;
  for (int i = 1; i <= 30; ++i) before += std::to_string(i) + "\n";
  auto without = [&](std::vector<int> gone) {
    std::string s;
    for (int i = 1; i <= 30; ++i)
      if (std::find(gone.begin(), gone.end(), i) == gone.end()) s += std::to_string(i) + "\n";
    return s;
  };
  // The leading newline in the pattern finds headers at the start of a line only. The first hunk
  // is found too, as the file names stand above it.
  auto hunks = [](const std::string& diff) {
    std::size_t n = 0;
    for (std::size_t at = diff.find("\n@@ "); at != std::string::npos;
         at = diff.find("\n@@ ", at + 1))
      ++n;
    return n;
  };
  // Six kept lines between two changes: one hunk; seven: two.
  EXPECT_EQ(hunks(UnifiedDiff("n", before, without({5, 12}), ShiftJisToUtf8)), 1u);
  EXPECT_EQ(hunks(UnifiedDiff("n", before, without({5, 13}), ShiftJisToUtf8)), 2u);
  EXPECT_EQ(UnifiedDiff("n", before, without({1}), ShiftJisToUtf8),
            "--- a/n\n+++ b/n\n@@ -1,4 +1,3 @@\n-1\n 2\n 3\n 4\n");
  // No context can follow the last line, so the old side has 27 to 30 and the new side 27 to 29.
  EXPECT_EQ(UnifiedDiff("n", before, without({30}), ShiftJisToUtf8),
            "--- a/n\n+++ b/n\n@@ -27,4 +27,3 @@\n 27\n 28\n 29\n-30\n");
}

TEST(UnifiedDiff, FiguresOfAFile) {
  // Two lines deleted, one changed, one kept.
  const LineFigures f = CountChanges("keep\r\n\r\nchange\r\n  \r\n", "keep\r\nCHANGE\r\n");
  EXPECT_EQ(f.lines_read, 4u);
  EXPECT_EQ(f.lines_written, 2u);
  EXPECT_EQ(f.lines_deleted, 2u);
  // The empty line, the old changed line and the blank line, each with its CR LF: 14 bytes. The
  // changed line counts its 8 bytes once, not for both sides.
  EXPECT_EQ(f.bytes_changed, 2u + 8u + 4u);
}

// The figures of a stream of `after` against `before` with the given stretch sizes, the result
// given in pieces of `piece` bytes; its diff into `diff` when not null.
LineFigures Streamed(const std::string& before, const std::string& after, std::size_t sync_bytes,
                     std::size_t most_bytes, std::size_t piece, std::string* diff = nullptr) {
  std::string_view rest = before;
  std::optional<LineComparison::Diff> wanted;
  if (diff != nullptr) wanted = LineComparison::Diff{"n", ShiftJisToUtf8};
  LineComparison counter(
      [&rest](char* dst, std::size_t max) {
        const std::size_t n = std::min(max, rest.size());
        rest.copy(dst, n);
        rest.remove_prefix(n);
        return n;
      },
      wanted, sync_bytes, most_bytes);
  for (std::size_t at = 0; at < after.size(); at += piece)
    counter.Add(std::string_view(after).substr(at, piece));
  const LineFigures figures = counter.Finish();
  if (diff != nullptr) *diff = counter.TakeDiff();
  return figures;
}

void ExpectFigures(const LineFigures& got, const LineFigures& want) {
  EXPECT_EQ(got.lines_read, want.lines_read);
  EXPECT_EQ(got.lines_written, want.lines_written);
  EXPECT_EQ(got.lines_deleted, want.lines_deleted);
  EXPECT_EQ(got.bytes_changed, want.bytes_changed);
}

// Counted in stretches as small as can be, the figures are those the changes made: lines
// changed and deleted anywhere, runs of deletions longer than the lines read ahead, a last line
// without its newline.
TEST(UnifiedDiff, FiguresCountedAsTheResultComesAreThoseOfTheChanges) {
  std::mt19937 random(21);
  // Changes far enough apart that no stretch needs more edits than its search takes.
  for (const int percent_changed : {0, 1, 10}) {
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(std::to_string(percent_changed) + "% round " + std::to_string(round));
      std::string before;
      std::string after;
      LineFigures want;
      const int lines = static_cast<int>(random() % 3000);
      for (int i = 0; i < lines; ++i) {
        // Unique lines, so that the changes are the one script that makes the result.
        const std::string line = "line " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
        before += line;
        ++want.lines_read;
        const int roll = static_cast<int>(random() % 100);
        const bool deleted_run = i % 1000 == 500 && percent_changed != 0;
        if (roll >= percent_changed && !deleted_run) {
          after += line;
          ++want.lines_written;
          continue;
        }
        want.bytes_changed += line.size();
        if (deleted_run) {  // a hundred lines deleted in a row
          for (int k = 1; k < 100 && i + 1 < lines; ++k) {
            const std::string gone = "line " + std::to_string(++i) + "\n";
            before += gone;
            ++want.lines_read;
            want.bytes_changed += gone.size();
          }
        } else if (random() % 2 == 0) {
          after += "changed " + line;
          ++want.lines_written;
        }
      }
      if (round % 3 == 0) {
        before += "last";
        after += "last";
        ++want.lines_read;
        ++want.lines_written;
      }
      want.lines_deleted = want.lines_read - want.lines_written;
      ExpectFigures(CountChanges(before, after), want);
      // The diff of the whole text, its hunks the same when formed a stretch at a time.
      const std::string whole = UnifiedDiff("n", before, after, ShiftJisToUtf8);
      EXPECT_EQ(whole.empty(), before == after);
      for (const std::size_t piece : {std::size_t{1}, std::size_t{13}, std::size_t{1} << 20}) {
        SCOPED_TRACE(piece);
        std::string diff;
        ExpectFigures(Streamed(before, after, 1, std::size_t{1} << 40, piece, &diff), want);
        EXPECT_EQ(diff, whole);
        ExpectFigures(Streamed(before, after, 200, std::size_t{1} << 40, piece, &diff), want);
        EXPECT_EQ(diff, whole);
      }
    }
  }
}

// A result that is nowhere alike with its file is counted in stretches of a bounded size, its
// lines paired in order: every line changed.
TEST(UnifiedDiff, FiguresOfAResultChangedOnEveryLineInBoundedStretches) {
  std::string before;
  std::string after;
  for (int i = 0; i < 5000; ++i) {
    before += "abc " + std::to_string(i) + "\r\n";
    after += "ABC " + std::to_string(i) + "\r\n";
  }
  LineFigures want;
  want.lines_read = want.lines_written = 5000;
  want.bytes_changed = before.size();
  for (const std::size_t most : {std::size_t{1}, std::size_t{1000}, std::size_t{1} << 40}) {
    SCOPED_TRACE(most);
    ExpectFigures(Streamed(before, after, 1, most, 4096), want);
  }
}

}  // namespace
}  // namespace kuvane::batch
