// The real kuvane-batch over many files: trees, output directories, parallel jobs, check and
// diff, backups, figures, progress and recipes.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;
using kuvane::testing::Put;
using kuvane::testing::ReadFileBytes;
using kuvane::testing::TempDir;
using kuvane::testing::Tree;
using kuvane::testing::WriteFileBytes;

using Result = kuvane::testing::Outcome;

// Runs kuvane-batch with `args` in the directory `cwd`, standard input empty.
Result RunBatch(const TempDir& dir, std::vector<std::string> args, const fs::path& cwd = {}) {
  const kuvane::testing::Command command{
      KUVANE_BATCH_PROGRAM,
      std::move(args),
      {"XDG_CONFIG_HOME=" + (dir.path() / ".config").string(), "HOME=" + dir.path().string(),
       "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"}};
  return kuvane::testing::Run(command, dir.path(), [&] {
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
  });
}

// A small tree: files at several depths, names the filters choose among, and what a walk must
// pass by: the window's work files, an atomic replacement's leftover temporary, and links.
fs::path MakeTree(const TempDir& dir) {
  // The directory "outside" lies beside the tree and is reached from it only through the two
  // links. If a walk followed them, "link.txt" or "linked-dir/e.txt" would turn up among the
  // results.
  const fs::path root = dir.path() / "tree";
  Put(root / "a.txt", "abc\tdef\n");
  Put(root / "b.log", "log,line\r\n");
  Put(root / "sub" / "c.txt", "x\ty\r\n\r\nlast");
  Put(root / "sub" / "deeper" / "d.txt", "\x82\xa0\t\x82\xa2\r\n");  // あ tab い
  Put(root / "sub" / "skip-me.txt", "tab\there\r\n");
  Put(root / "sub" / "___WORK1.TMP", "work\tfile\r\n");
  Put(root / "___WORK2.TMP", "work\tfile\r\n");
  Put(root / "sub" / ".c.txt.kuvane-Ab12Cd", "left\tover\r\n");
  Put(dir.path() / "outside" / "e.txt", "outside\tthe tree\r\n");
  fs::create_symlink(dir.path() / "outside" / "e.txt", root / "link.txt");
  fs::create_directory_symlink(dir.path() / "outside", root / "linked-dir");
  return root;
}

// Tabs are filled up to the next multiple of four columns: "abc" is followed by one space, "x" by
// three, and the two-column あ by two. The file without a tab is still written to the output
// directory, byte for byte the same.
TEST(BatchManyFiles, TreeToOutputDirectory) {
  TempDir dir;
  const fs::path root = MakeTree(dir);
  // Taken before the run and compared after it, because with -O the input files must stay as they
  // were.
  const auto before = Tree(root);
  const Result r = RunBatch(dir, {"--expand-tabs=4", "-r", "--include=*.txt", "--include=*.log",
                                  "--exclude=skip*", "-O", (dir.path() / "out").string(),
                                  root.string(), (dir.path() / "outside" / "e.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // A successful run without --stats says nothing on either stream; joined, the two show in one
  // failure message.
  EXPECT_EQ(r.out + r.err, "");
  const std::map<std::string, std::string> expected = {
      {"a.txt", "abc def\n"},
      {"b.log", "log,line\r\n"},
      {"sub/c.txt", "x   y\r\n\r\nlast"},
      {"sub/deeper/d.txt", "\x82\xa0  \x82\xa2\r\n"},
      {"e.txt", "outside the tree\r\n"},  // a FILE named itself: its name
  };
  // The keys also fix the layout: a file found in a tree keeps its path below that tree. The
  // comparison is of the whole directory, so the excluded file, the links and the work files must
  // be absent.
  EXPECT_EQ(Tree(dir.path() / "out"), expected);
  EXPECT_EQ(Tree(root), before) << "the tree changed";

  // Run again: the results are replaced, and nothing is left beside them.
  Put(root / "a.txt", "new\ttext\n");
  // "new" fills three columns and the next stop for a width of two is column four, so one space
  // replaces the tab.
  EXPECT_EQ(RunBatch(dir, {"--expand-tabs=2", "-r", "--include=a.txt", "-O",
                           (dir.path() / "out").string(), root.string()})
                .status,
            0);
  EXPECT_EQ(ReadFileBytes((dir.path() / "out" / "a.txt").string()), "new text\n");
  // Only a.txt was chosen this time. The count stays at five when the other results of the first
  // run are kept and no temporary file remains.
  EXPECT_EQ(Tree(dir.path() / "out").size(), expected.size());
}

TEST(BatchManyFiles, TheSameWhateverTheNumberOfJobs) {
  TempDir dir;
  const fs::path root = dir.path() / "tree";
  std::vector<std::string> args = {"--case=upper", "--delete-empty-lines", "--stats", "-O"};
  std::string last;
  for (int i = 0; i < 40; ++i) {
    std::string text;
    for (int line = 0; line <= i * 37; ++line)
      text += line % 5 == 0 ? "\r\n"
                            : std::string("line ").append(std::to_string(line)).append(" abc\r\n");
    Put(root / std::string("d").append(std::to_string(i % 4)) /
            std::string("f").append(std::to_string(i)).append(".txt"),
        text);
    last = text;
  }
  auto run = [&](const std::string& jobs) {
    std::vector<std::string> a = args;
    a.push_back((dir.path() / ("out" + jobs)).string());
    a.insert(a.end(), {"-j", jobs, "-r", "tree", "missing.txt", "tree/d1"});
    return RunBatch(dir, a, dir.path());
  };
  const Result one = run("1");
  const Result many = run("8");
  // The missing file fails; the files of tree/d1, named twice, are converted once.
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(many.status, one.status);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.err, one.err);
  EXPECT_NE(one.err.find("kuvane-batch: missing.txt: open: No such file or directory\n"),
            std::string::npos)
      << one.err;
  // 1444 lines, every fifth empty and deleted, every other one upper-cased.
  EXPECT_NE(one.err.find("tree/d3/f39.txt: 1444 lines read, 1155 written, 289 deleted, " +
                         std::to_string(last.size()) + " bytes changed\n"),
            std::string::npos)
      << one.err;
  EXPECT_TRUE(one.err.ends_with(" bytes changed\n")) << one.err;
  EXPECT_NE(one.err.find("total (40 files): "), std::string::npos) << one.err;
  EXPECT_EQ(Tree(dir.path() / "out1"), Tree(dir.path() / "out8"));
  EXPECT_EQ(Tree(dir.path() / "out1").size(), 40u);
}

// Status 0 means that nothing would change, 1 that some file would, 2 a wrong use of the options
// and 3 that a file could not be examined.
TEST(BatchManyFiles, CheckAndDiffExitStatuses) {
  TempDir dir;
  const std::string clean = dir.Write("clean.txt", "ABC\r\n");
  const std::string dirty = dir.Write("dirty.txt", "abc\r\n");
  const std::string missing = dir.File("missing.txt");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // The rows run under --case=upper, so "ABC" is already as it should be and "abc" is not. A
  // failure outranks a difference: a changed file together with a missing one gives 3, yet the
  // changed file is still listed.
  const Case cases[] = {
      {{"--check", clean}, 0, ""},
      {{"--check", clean, dirty}, 1, dirty + "\n"},
      {{"--check", dirty, clean, dirty}, 1, dirty + "\n"},  // the same file once
      {{"--check", clean, missing}, 3, ""},
      {{"--check", dirty, missing}, 3, dirty + "\n"},
      {{"--diff", clean}, 0, ""},
      {{"--diff", clean, missing}, 3, ""},
      {{"--check", "--diff", clean}, 2, ""},
      {{"--check", "-O", "x", clean}, 2, ""},
      {{"--check"}, 2, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--case=upper"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = RunBatch(dir, args);
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    // Looked at after every row, since neither comparing nor a refused command may touch the file.
    EXPECT_EQ(ReadFileBytes(dirty), "abc\r\n") << "--check wrote";
  }
  // Line ends are compared too: a file with line feeds keeps them, unless told otherwise.
  dir.Write("lf.txt", "ABC\n");
  // No conversion is asked for here, so line ends are the only thing that could differ: "ABC\n"
  // passes as it is, and counts as changed once CR LF is demanded.
  EXPECT_EQ(RunBatch(dir, {"--check", dir.File("lf.txt")}).status, 0);
  EXPECT_EQ(RunBatch(dir, {"--check", "--line-ends=crlf", dir.File("lf.txt")}).status, 1);
}

// Compares the whole diff, so the hunk headers, the three lines of context and the form of unusual
// bytes are all fixed here.
TEST(BatchManyFiles, DiffShowsHunksWithContextInTheLocaleEncoding) {
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "\x82\xa0\x82\xa2\r\n";  // あい, line 21
  text += "tail\x81";              // a lead byte cut off, without a newline
  std::string::size_type at = text.find("line 2\r\n");
  text.insert(at, "\r\n");  // an empty line before line 2
  at = text.find("line 15\r\n");
  text.insert(at, "\r\n");  // and before line 15
  dir.Write("f.txt", text);
  // Running inside the directory with a relative name keeps the temporary path out of the "---"
  // and "+++" lines.
  const Result r =
      RunBatch(dir, {"--delete-empty-lines", "--kana=katakana", "--diff", "f.txt"}, dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "--- a/f.txt\n+++ b/f.txt\n"
            "@@ -1,5 +1,4 @@\n line 1\r\n-\r\n line 2\r\n line 3\r\n line 4\r\n"
            // Six lines between two changes: one hunk.
            "@@ -13,12 +12,11 @@\n line 12\r\n line 13\r\n line 14\r\n-\r\n line 15\r\n"
            " line 16\r\n line 17\r\n line 18\r\n line 19\r\n line 20\r\n"
            "-あい\r\n+アイ\r\n"
            " tail\\x81\n\\ No newline at end of file\n");
}

TEST(BatchManyFiles, InPlaceKeepsBackupsAndLeavesAFailedFileAlone) {
  TempDir dir;
  const std::string a = dir.Write("a.txt", "a\tb\r\n");
  const std::string b = dir.Write("b.txt", "c\td\r\n");
  ::chmod(b.c_str(), 0600);
  dir.Write("b.txt~", "an older backup\r\n");
  fs::create_directory(dir.path() / "not-a-file");
  const fs::path link = dir.path() / "link.txt";
  fs::create_symlink(a, link);

  Result r = RunBatch(dir, {"--tabs-to-commas", "--in-place", "--backup", a, b,
                            (dir.path() / "not-a-file").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not-a-file: is a directory"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(a), "a,b\r\n");
  EXPECT_EQ(ReadFileBytes(b), "c,d\r\n");
  EXPECT_EQ(ReadFileBytes(a + "~"), "a\tb\r\n");
  // The older backup is kept; the original goes to the next numbered name.
  EXPECT_EQ(ReadFileBytes(b + "~"), "an older backup\r\n");
  EXPECT_EQ(ReadFileBytes(b + ".~1~"), "c\td\r\n");
  EXPECT_EQ(fs::status(b + ".~1~").permissions(), fs::perms(0600));
  EXPECT_TRUE(fs::is_directory(dir.path() / "not-a-file"));
  EXPECT_FALSE(fs::exists(dir.path() / "not-a-file~"));

  // Through a link the file it names is replaced; the backup holds the original, not a link.
  r = RunBatch(dir, {"--commas-to-tabs", "--in-place", "--backup=.orig", link.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(a), "a\tb\r\n");
  EXPECT_FALSE(fs::is_symlink(link.string() + ".orig"));
  EXPECT_EQ(ReadFileBytes(link.string() + ".orig"), "a,b\r\n");
}

// Each file of a call keeps its own encoding and line ends, is refused on its own when its
// encoding is not allowed, and is compared as it would be written.
TEST(BatchManyFiles, EachFileKeepsItsEncodingAndLineEnds) {
  TempDir dir;
  const std::string utf8_text = "日本語の文章です。abc\n";
  const std::string utf8 = dir.Write("utf8.txt", utf8_text);
  // The length is given because the text holds zero bytes, at the first of which the string would
  // end: two bytes of byte order mark and four characters of two bytes make 10. The literal is
  // split after \xFE because the "a" would otherwise be read as another hexadecimal digit.
  const std::string utf16 = dir.Write("utf16.txt", std::string("\xFF\xFE"
                                                               "a\0b\0\r\0\n\0",
                                                               10));
  const std::string lf = dir.Write("lf.txt", "\x82\xA0x\n");
  const std::string crlf = dir.Write("crlf.txt", "y\r\n");
  const std::string out = (dir.path() / "out").string();

  // One call gets UTF-8, UTF-16 and Shift-JIS with both kinds of line end, so a setting carried
  // over from one file to the next would show in the results.
  Result r = RunBatch(dir, {"--case=upper", "--from=auto", "-O", out, utf8, utf16, lf, crlf});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(out + "/utf8.txt"), "日本語の文章です。ABC\n");
  EXPECT_EQ(ReadFileBytes(out + "/utf16.txt"), std::string("\xFF\xFE"
                                                           "A\0B\0\r\0\n\0",
                                                           10));
  EXPECT_EQ(ReadFileBytes(out + "/lf.txt"), "\x82\xA0X\n");
  EXPECT_EQ(ReadFileBytes(out + "/crlf.txt"), "Y\r\n");

  // Without --from the UTF-8 file alone is refused and left; the others are converted.
  r = RunBatch(dir, {"--case=upper", "--in-place", utf8, lf});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("utf8.txt: the input is utf-8, not Shift-JIS"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(utf8), utf8_text);
  // From here on lf.txt holds the upper-case X, since this run wrote in place. The later runs in
  // this test start from that.
  EXPECT_EQ(ReadFileBytes(lf), "\x82\xA0X\n");

  // --check compares in the file's own encoding: a result equal to it is no change, another
  // encoding or other line ends are.
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // The UTF-8 text ends in "abc": lowering it changes nothing, raising it does. A byte order mark
  // alone is already a change. In the last row the encoding is not allowed, which counts as a file
  // that failed, 3, and not as a difference.
  for (const Case& c : {Case{{"--check", "--from=auto", "--case=lower", utf8}, 0},
                        Case{{"--check", "--from=auto", "--case=upper", utf8}, 1},
                        Case{{"--check", "--from=auto", "--to=utf-8-bom", utf8}, 1},
                        Case{{"--check", "--from=auto", "--to=shift-jis", utf16}, 1},
                        Case{{"--check", "--from=auto", utf16, lf, crlf}, 0},
                        Case{{"--check", "--line-ends=lf", crlf}, 1}, Case{{"--check", utf8}, 3}}) {
    // All the arguments go into the trace, because several rows begin with the same two options.
    std::string trace;
    for (const std::string& arg : c.args) trace += arg + " ";
    SCOPED_TRACE(trace);
    r = RunBatch(dir, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
  }
  EXPECT_EQ(ReadFileBytes(utf8), utf8_text) << "--check wrote";

  // The diff and the figures are of Shift-JIS lines.
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{"--diff", "--from=auto", utf8},
        {"--stats", "--in-place", "--to=utf-8", lf},
        {"--diff", "--from=utf-16", utf16}}) {
    r = RunBatch(dir, usage);
    // These combinations are refused as wrong use, status 2, and not file by file. Naming
    // Shift-JIS outright, as in the run after the loop, is accepted.
    EXPECT_EQ(r.status, 2) << usage[0] << " " << usage[1];
    EXPECT_NE(r.err.find("compares Shift-JIS files only"), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunBatch(dir, {"--diff", "--from=shift-jis", lf}).status, 0);
}

// --inspect reads FILE... and trees, and takes none of the options that write or compare.
TEST(BatchManyFiles, InspectWalksTreesAndWritesNothing) {
  TempDir dir;
  const fs::path root = MakeTree(dir);
  const auto before = Tree(root);
  // The tree's links and skip-me.txt must stay out here as they do in a conversion.
  const Result r = RunBatch(
      dir, {"--inspect", "--json", "-r", "--include=*.txt", "--exclude=skip*", root.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> files;
  for (std::size_t at = 0; (at = r.out.find("{\"file\":\"", at)) != std::string::npos;) {
    // Skips the nine characters of {"file":" and takes the name up to the next quote, which is
    // enough as long as no path contains a quote or an escape. The search then goes on from inside
    // the name.
    at += 9;
    files.push_back(r.out.substr(at, r.out.find('"', at) - at));
  }
  // A vector keeps the order, so the report must list the files sorted by path, not as the
  // directory happens to return them.
  EXPECT_EQ(files,
            (std::vector<std::string>{(root / "a.txt").string(), (root / "sub" / "c.txt").string(),
                                      (root / "sub" / "deeper" / "d.txt").string()}));
  EXPECT_EQ(Tree(root), before);

  const std::string a = (root / "a.txt").string();
  for (const std::vector<std::string>& usage :
       {std::vector<std::string>{"--inspect", "-O", (dir.path() / "out").string(), a},
        {"--inspect", "--in-place", a},
        {"--inspect", "--check", a},
        {"--inspect", "--diff", a},
        {"--inspect", "--stats", a},
        {"--inspect", "--recipe=r.txt", a},
        {"--inspect", "--save-recipe=r.txt"},
        {"--save-recipe=r.txt", "--inspect"},
        {"--inspect", "--encrypt", a},
        {"--restore", "--inspect", a},
        {"--inspect", "--include=*.txt", a},
        {"--inspect", "-"}}) {
    // Some pairs appear with --inspect first and some with it last: the refusal may not depend on
    // which of the two is read first.
    const Result u = RunBatch(dir, usage);
    EXPECT_EQ(u.status, 2) << usage[0] << " " << usage[1] << ": " << u.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
  EXPECT_FALSE(fs::exists(dir.path() / "r.txt"));
}

// Without filters, and with the hidden names taken, a walk still passes by the work files of every
// window (a second window in the directory has the next pair) and the temporary files of another
// run's replacements, but takes the files whose names only look like them.
TEST(BatchManyFiles, AWalkPassesByWorkFilesAndTemporariesWithoutFilters) {
  TempDir dir;
  const fs::path root = dir.path() / "tree";
  Put(root / "a.txt", "a\r\n");
  Put(root / "___WORK1.TMP", "work\r\n");
  Put(root / "sub" / "___WORK2.TMP", "work\r\n");
  Put(root / "___WORK3.TMP", "second window's work\r\n");
  Put(root / "sub" / "___WORK100.TMP", "last window's work\r\n");
  Put(root / ".kuvane-ab12cd34ef56", "being written\r\n");
  Put(root / "sub" / ".kuvane-0000000000zz", "being written\r\n");
  const std::set<std::string> taken = {".kuvane-ab12cd34ef5", ".kuvane-AB12CD34EF56",
                                       ".kuvane-ab12cd34ef567", "___WORK.TMP", "___WORK1.TXT"};
  for (const std::string& name : taken) Put(root / name, "a user's file\r\n");
  const Result r = RunBatch(dir, {"--inspect", "--json", "--hidden", "-r", root.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> files;
  for (std::size_t at = 0; (at = r.out.find("{\"file\":\"", at)) != std::string::npos;) {
    at += 9;
    files.insert(fs::path(r.out.substr(at, r.out.find('"', at) - at)).filename().string());
  }
  std::set<std::string> expected = taken;
  expected.insert("a.txt");
  EXPECT_EQ(files, expected) << r.out;
}

// Files named themselves are written under their last name only, so both of these would become
// out/same.txt and one result would be lost.
TEST(BatchManyFiles, OutputsThatWouldCollideAreRefused) {
  TempDir dir;
  Put(dir.path() / "x" / "same.txt", "1\r\n");
  Put(dir.path() / "y" / "same.txt", "2\r\n");
  const Result r = RunBatch(dir, {"-O", "out", "x/same.txt", "y/same.txt"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("would both be written to \"out/same.txt\""), std::string::npos) << r.err;
  // The clash is found before any work starts; not even the output directory has been made.
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST(BatchManyFiles, ProgressLineOnRequest) {
  TempDir dir;
  // Each file has 1001 bytes, 5005 in all, which rounds to the 0.0 MB expected below.
  for (int i = 0; i < 5; ++i) dir.Write("f" + std::to_string(i), std::string(1000, 'a') + "\n");
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) files.push_back(dir.File("f" + std::to_string(i)));
  std::vector<std::string> args = {"--check", "--progress"};
  args.insert(args.end(), files.begin(), files.end());
  Result r = RunBatch(dir, args);
  // Each state of the line begins with a carriage return and so overwrites the one before. The
  // option forces the line even though standard error is a file here.
  EXPECT_NE(r.err.find("\r5/5 files, 0.0/0.0 MB"), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("\r")) << "the line is cleared at the end";
  // Index 1 is --progress; the rest of the command stays the same.
  args[1] = "--no-progress";
  r = RunBatch(dir, args);
  EXPECT_EQ(r.err, "");  // standard error is no terminal here either way
}

// Makes the same conversion once from options and once from a saved recipe and compares the
// results, then tries recipes written by hand, good and bad.
TEST(BatchRecipes, SavedRecipeGivesTheSameResultAndRunsFirst) {
  TempDir dir;
  const std::string source = "\tabc,\x82\x60\x82\x61\r\n\r\nabc tail\r\n";  // ＡＢ
  const std::string in = dir.Write("in.txt", source);
  const std::vector<std::string> passes = {"--expand-tabs=3", "--delete-prefix=abc",
                                           "--width=alpha=half", "--delete-empty-lines"};
  std::vector<std::string> args = passes;
  args.insert(args.end(), {in, "-o", dir.File("direct.txt")});
  ASSERT_EQ(RunBatch(dir, args).status, 0);

  args = passes;
  // No input file is named: this run only writes the recipe.
  args.push_back("--save-recipe=" + dir.File("r.recipe"));
  Result r = RunBatch(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string recipe = dir.Read("r.recipe");
  // One option stands on each line, in the order given, because the order of the passes is part of
  // the result. A search is used so that the recipe may hold other lines around these.
  EXPECT_NE(recipe.find("--expand-tabs=3\n--delete-prefix=abc\n--width=alpha=half\n"
                        "--delete-empty-lines\n"),
            std::string::npos)
      << recipe;
  r = RunBatch(dir, {"--recipe=" + dir.File("r.recipe"), in, "-o", dir.File("recipe.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("recipe.txt"), dir.Read("direct.txt"));
  // The first line starts with spaces by the time the prefix is looked for, so it stays and its
  // wide letters are narrowed. "abc tail" goes as a whole line, and so does the empty one.
  EXPECT_EQ(dir.Read("recipe.txt"), "   abc,AB\r\n");

  // Comments, indentation, a byte order mark and CR LF line ends; the recipe's passes come
  // before those of the command line, whichever stands first.
  dir.Write("tabs.recipe", "\xEF\xBB\xBF# tabs become spaces first\r\n\r\n  --expand-tabs=2\r\n");
  // The recipe turns the tab into two spaces, which leaves --tabs-to-commas nothing to do. In the
  // other order the line would begin with a comma.
  r = RunBatch(dir, {"--tabs-to-commas", "--recipe", dir.File("tabs.recipe"), in});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "  abc,\x82\x60\x82\x61\r\n\r\nabc tail\r\n");

  struct Bad {
    std::string text;
    std::string reason;
  };
  // --in-place is an option of the program but not a conversion, so a recipe may not contain it.
  // Each reason includes the line number, and the first row has a valid line before the bad one.
  const Bad bad[] = {
      {"--case=upper\n--bogus\n", "r2.recipe: line 2: no conversion \"--bogus\""},
      {"--in-place\n", "line 1: no conversion \"--in-place\""},
      {"case=upper\n", "line 1: not an option"},
      {"--case\n", "line 1: --case: needs a value"},
      {"--delete-prefix=\xff\n", "line 1: --delete-prefix: the text"},
  };
  for (const Bad& b : bad) {
    dir.Write("r2.recipe", b.text);
    r = RunBatch(dir, {"--recipe=" + dir.File("r2.recipe"), in});
    EXPECT_EQ(r.status, 2) << b.text;
    EXPECT_NE(r.err.find(b.reason), std::string::npos) << r.err;
    // The recipe is read to its end before any input is converted: the valid first line of the
    // first row must not lead to output.
    EXPECT_EQ(r.out, "");
  }
  r = RunBatch(dir, {"--recipe=" + dir.File("none.recipe"), in});
  // A missing recipe is a wrong command, 2, whereas a missing input file in a conversion gives 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("none.recipe: open: No such file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kuvane::batch
