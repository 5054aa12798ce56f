// The line diff behind --diff and --stats.

#include "batch/unified_diff.h"

#include <gtest/gtest.h>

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
  // A fixed seed gives the same files on each run, so a failure can be repeated.
  std::mt19937 random(15);
  // Few changes: a shortest script; every line changed: lines paired in order.
  for (const int percent_changed : {0, 2, 30, 100}) {
    for (int round = 0; round < 20; ++round) {
      std::string before;
      std::string after;
      const int lines = static_cast<int>(random() % 3000);
      for (int i = 0; i < lines; ++i) {
        // Only 50 different texts for up to 2999 lines, so files hold many equal lines that the
        // diff could pair in more than one way.
        const std::string line = "l" + std::to_string(random() % 50) + "\n";
        before += line;
        // At 0 percent each line is kept; at 100 none is, and about half are changed and the rest
        // dropped.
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
        // Here the files differ at most by the added last line, so the count is 0 or 1: ten lines
        // against eleven give 11 - 10 = 1.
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

}  // namespace
}  // namespace kuvane::batch
