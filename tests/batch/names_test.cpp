// File names that a terminal would not show as themselves, through the real kuvane-batch:
// --check, --diff and --inspect print each on one line of its own, two names never alike.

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

// The names of the files, each of which the conversion changes.
const std::vector<std::string> kNames = {"plain.txt", "two\nlines.txt",    "a\xFF.txt",
                                         "a\xFE.txt", "evil\u202Etxt.exe", "back\\x0A.txt"};

TEST(Names, CheckPrintsEachNameOnALineOfItsOwnOrEndedWithNul) {
  TempDir dir;
  std::vector<std::string> args{"--case=upper", "--check"};
  for (const std::string& name : kNames) args.push_back(dir.Write(name, "abc\n"));
  const std::string d = dir.path().string() + "/";

  const Outcome lines = RunBatch(dir, args);
  EXPECT_EQ(lines.status, 1) << lines.err;
  EXPECT_EQ(lines.out, d + "plain.txt\n\"" + d + "two\\x0Alines.txt\"\n\"" + d +
                           "a\\xFF.txt\"\n\"" + d + "a\\xFE.txt\"\n\"" + d +
                           "evil\\xE2\\x80\\xAEtxt.exe\"\n\"" + d + "back\\\\x0A.txt\"\n");

  args.push_back("-z");
  const Outcome nul = RunBatch(dir, args);
  EXPECT_EQ(nul.status, 1) << nul.err;
  std::string expected;
  for (const std::string& name : kNames) expected += d + name + '\0';
  EXPECT_EQ(nul.out, expected);
}

TEST(Names, DiffQuotesTheHeadersOfANameThatNeedsIt) {
  TempDir dir;
  const std::string file = dir.Write("two\nlines.txt", "abc\n");
  const Outcome r = RunBatch(dir, {"--case=upper", "--diff", file});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string name = dir.path().string().substr(1) + "/two\\x0Alines.txt";
  EXPECT_EQ(r.out, "--- \"a/" + name + "\"\n+++ \"b/" + name + "\"\n@@ -1 +1 @@\n-abc\n+ABC\n");
}

TEST(Names, InspectKeepsNamesApart) {
  TempDir dir;
  const std::string ff = dir.Write("a\xFF.txt", "abc\n");
  const std::string fe = dir.Write("a\xFE.txt", "abc\n");
  const Outcome json = RunBatch(dir, {"--inspect", "--json", ff, fe});
  EXPECT_EQ(json.status, 0) << json.err;
  const std::size_t second = json.out.find('\n') + 1;
  ASSERT_NE(second, 0u);
  EXPECT_NE(json.out.find("\"path_bytes\":\""), std::string::npos) << json.out;
  // Alike but for their bytes.
  EXPECT_NE(json.out.substr(0, second - 1), json.out.substr(second, second - 1));

  const Outcome text = RunBatch(dir, {"--inspect", dir.Write("two\nlines.txt", "abc\n")});
  EXPECT_EQ(text.status, 0) << text.err;
  const std::string quoted =
      std::string("\"").append(dir.path().string()).append("/two\\x0Alines.txt\":\n");
  EXPECT_TRUE(text.out.starts_with(quoted)) << text.out;
}

TEST(Names, NulEndedNamesNeedCheck) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "abc\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--case=upper", "-z", "--diff", file},
        std::vector<std::string>{"--null", "--inspect", file},
        std::vector<std::string>{"--case=upper", "-z", file}}) {
    const Outcome r = RunBatch(dir, args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_NE(r.err.find("--null: needs --check"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kuvane::batch
