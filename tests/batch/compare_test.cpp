// --check, --diff and --stats through the real kuvane-batch on files larger than the stretches
// they compare at a time: the same answer as a whole comparison gives, hunk for hunk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_program.h"
#include "child_process.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

using kuvane::testing::Command;
using kuvane::testing::Outcome;
using kuvane::testing::TempDir;

Outcome RunBatch(const TempDir& dir, std::vector<std::string> args) {
  return RunBatchIn(dir, std::move(args));
}

// A file of upper-case lines but every twentieth, which --case=upper changes: a few megabytes,
// so that the comparison goes a stretch at a time, and a diff of more than a megabyte, written
// as it is formed.
TEST(Compare, LargeFilesGiveTheWholeComparisonsAnswer) {
  TempDir dir;
  const int lines = 60000;  // about 3 MB
  std::string text;
  std::string diff_upper;  // of --case=upper, hunk by hunk
  std::uint64_t upper_changed = 0;
  auto line_of = [](int i) {
    return "LINE " + std::to_string(i) + " OF A FILE LARGE ENOUGH TO BE COMPARED IN STRETCHES\n";
  };
  for (int i = 0; i < lines; ++i) {
    std::string line = line_of(i);
    if (i % 20 == 10) {
      std::string lower = line;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      upper_changed += lower.size();
      diff_upper += "@@ -" + std::to_string(i - 2) + ",7 +" + std::to_string(i - 2) + ",7 @@\n";
      for (int k = i - 3; k < i; ++k) diff_upper.append(" ").append(line_of(k));
      diff_upper.append("-").append(lower).append("+").append(line);
      for (int k = i + 1; k <= i + 3; ++k) diff_upper.append(" ").append(line_of(k));
      line = lower;
    }
    text += line;
  }
  const std::string file = dir.Write("large.txt", text);
  const std::string name = file.substr(1);

  const Outcome diff = RunBatch(dir, {"--case=upper", "--diff", file});
  EXPECT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(diff.out, "--- a/" + name + "\n+++ b/" + name + "\n" + diff_upper);

  const Outcome check = RunBatch(dir, {"--case=upper", "--check", file});
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_EQ(check.out, file + "\n");

  const Outcome stats = RunBatch(dir, {"--case=upper", "--stats", "-o", dir.File("out.txt"), file});
  EXPECT_EQ(stats.status, 0) << stats.err;
  const std::string figures = std::to_string(lines) + " lines read, " + std::to_string(lines) +
                              " written, 0 deleted, " + std::to_string(upper_changed) +
                              " bytes changed\n";
  EXPECT_EQ(stats.err, file + ": " + figures + "total (1 files): " + figures);

  // Nothing to change: no name, no diff, nothing counted as changed.
  const Outcome same = RunBatch(dir, {"--case=upper", "--diff", dir.File("out.txt")});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
}

}  // namespace
}  // namespace kuvane::batch
