#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lines/deletion_list.h"
#include "lines/line_deletion.h"
#include "pass_fixture.h"
#include "raw_lines_runner.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {
namespace {

using testing::PassFixture;
using testing::StringSink;

std::string Repeat(std::string_view unit, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += unit;
  return s;
}

// Empty takes only a newline alone; Blank also takes lines made of spaces, tabs, backspaces and
// full-width spaces.
enum class Which { Empty, Blank };

// Runs one deletion command over `input` and returns the result.
std::string Delete(Which which, const std::string& input, PassFixture& f) {
  f.Load(input);
  f.host.Answer(Reply::Yes);
  if (which == Which::Empty) {
    f.Run(ID_DELETE_EMPTY_LINES);
  } else {
    f.Run(ID_DELETE_BLANK_LINES);
  }
  return f.Result();
}

struct LineCase {
  const char* name;
  std::string line;  // stands between two ordinary lines, or last when `last`
  bool kept_by_empty;
  bool kept_by_blank;
  bool last = false;
};

class SingleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SingleLineTest, IsKeptOrDeletedWhole) {
  const LineCase& c = GetParam();
  // The neighbours show that deletion removes nothing beyond the line tested. A last line has none
  // after it, so it can end without a newline.
  const std::string before = "A\r\n";
  const std::string after = c.last ? "" : "Z\r\n";
  for (Which which : {Which::Empty, Which::Blank}) {
    const bool kept = which == Which::Empty ? c.kept_by_empty : c.kept_by_blank;
    PassFixture f;
    EXPECT_EQ(Delete(which, before + c.line + after, f), before + (kept ? c.line : "") + after)
        << (which == Which::Empty ? "empty-line deletion" : "blank-line deletion");
  }
}

// The explicit lengths keep the bytes after a NUL, which a plain literal would lose. "\r\r\n"
// reads as a CR followed by a newline, and that CR is no blank, so both commands keep the line. A
// 0x81 at the end of the file is kept too: without 0x40 behind it, it is no full-width space.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleLineTest,
    ::testing::Values(LineCase{"NewlineAlone", "\r\n", false, false},
                      LineCase{"SpacesAndTabs", " \t  \t\r\n", true, false},
                      LineCase{"FullWidthSpaces", "\x81\x40\x81\x40\r\n", true, false},
                      LineCase{"Backspaces", "\b\b\r\n", true, false},
                      LineCase{"AllFourBlanks", " \t\b\x81\x40 \r\n", true, false},
                      LineCase{"BlanksThenAVisibleCharacter", "  \x81\x40x\r\n", true, true},
                      // Lead byte 0x81 with any other trail byte is a symbol, not blank.
                      LineCase{"IdeographicComma", "\x81\x41\r\n", true, true},
                      LineCase{"FullWidthSpaceThenSymbol", "\x81\x40\x81\x42\r\n", true, true},
                      LineCase{"LeadByteBeforeNewline", " \x81\r\n", true, true},
                      LineCase{"CarriageReturnOnly", "\r\r\n", true, true},
                      LineCase{"NulIsNotBlank", std::string(" \0 \r\n", 5), true, true},
                      LineCase{"NulLineKeepsItsNewline", std::string("\0\r\n", 3), true, true},
                      LineCase{"LastLineBlankWithoutNewline", "  \x81\x40", true, false, true},
                      LineCase{"LastLineVisibleWithoutNewline", "  x", true, true, true},
                      LineCase{"LastLineEndsWithALeadByte", "  \x81", true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The chunk counts are what m_nConvertedLines holds afterwards: pieces of at most 318 bytes, not
// text lines, with CR LF counted as one byte. 1000 blanks and their newline are 1001 bytes, so 318
// + 318 + 318 + 47 makes 4 chunks; with "a" and "b" that is 6.
struct LongLineCase {
  const char* name;
  std::string input;
  std::string by_empty;
  std::int64_t chunks_by_empty;
  std::string by_blank;
  std::int64_t chunks_by_blank;
};

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLineTest, ChunksOfOneLineGoTogether) {
  const LongLineCase& c = GetParam();
  PassFixture empty;
  EXPECT_EQ(Delete(Which::Empty, c.input, empty), c.by_empty);
  EXPECT_EQ(empty.files.converted_lines, c.chunks_by_empty);
  PassFixture blank;
  EXPECT_EQ(Delete(Which::Blank, c.input, blank), c.by_blank);
  EXPECT_EQ(blank.files.converted_lines, c.chunks_by_blank);
}

// Fills one chunk exactly, so the newline of such a line arrives alone in the next chunk and would
// pass for an empty line if the chunk before it were forgotten.
const std::string kX318 = std::string(318, 'x');
const std::string kBlank1000 = Repeat(" \t", 500);
const std::string kLeadingBlanks = std::string(700, ' ') + "x\r\n";

// In the split full-width case, 317 spaces and 0x81 fill the first chunk and 0x40 opens the
// second, so the lead byte must be carried over. With 0x41 there instead, the line holds a symbol
// and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongLineTest,
    ::testing::Values(
        // The newline alone that ends a 318-byte line is that line's last chunk, no empty line.
        LongLineCase{"NewlineChunkEndingA318ByteLine", kX318 + "\r\n\r\nz\r\n", kX318 + "\r\nz\r\n",
                     3, kX318 + "\r\nz\r\n", 3},
        LongLineCase{"LongBlankLineDeletedWhole", "a\r\n" + kBlank1000 + "\r\nb\r\n",
                     "a\r\n" + kBlank1000 + "\r\nb\r\n", 6, "a\r\nb\r\n", 2},
        LongLineCase{"LongLineWithLeadingBlanksKeptWhole", kLeadingBlanks + "\r\n", kLeadingBlanks,
                     3, kLeadingBlanks, 3},
        // A full-width space split over two chunks is still one blank character.
        LongLineCase{"FullWidthSpaceAcrossChunks", std::string(317, ' ') + "\x81\x40\r\nq\r\n",
                     std::string(317, ' ') + "\x81\x40\r\nq\r\n", 3, "q\r\n", 1},
        LongLineCase{"SymbolAcrossChunks", std::string(317, ' ') + "\x81\x41\r\n",
                     std::string(317, ' ') + "\x81\x41\r\n", 2,
                     std::string(317, ' ') + "\x81\x41\r\n", 2},
        LongLineCase{"LongBlankLastLineWithoutNewline", "a\r\n" + std::string(400, ' '),
                     "a\r\n" + std::string(400, ' '), 3, "a\r\n", 1},
        LongLineCase{"EmptyFile", "", "", 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineDeletionCount, TopLineIsClampedToTheNewCount) {
  struct Case {
    std::int64_t top_before;
    std::int64_t top_after;
  };
  for (Case c : {Case{10, 3}, Case{3, 3}, Case{1, 1}}) {
    PassFixture f;
    f.files.converted_top = c.top_before;
    f.files.source_top = 9;
    Delete(Which::Empty, "a\r\n\r\nb\r\n\r\n\r\nc\r\n", f);
    EXPECT_EQ(f.files.converted_lines, 3);
    EXPECT_EQ(f.files.converted_top, c.top_after) << "top line was " << c.top_before;
    EXPECT_EQ(f.files.source_top, 9);
    EXPECT_TRUE(f.files.converted);
    EXPECT_FALSE(f.files.saved);
    EXPECT_EQ(f.host.erased_repaints, 1);
  }
}

// A long line is written as soon as its fate is known; only a decision that needs more of the
// line holds chunks back. Fed chunk by chunk as a pass reads them.
TEST(LineDeletionStreaming, HoldsBackOnlyWhileUndecided) {
  const std::string chunk(318, 'x');
  const std::string blank_chunk(318, ' ');
  const std::string long_entry(400, 'x');
  struct Case {
    const char* name;
    std::unique_ptr<LineTransform> transform;
    std::vector<std::string> chunks;
    std::vector<std::size_t> written_after;  // output size after each chunk
    std::size_t written_at_end;
  };
  // In the blank case two chunks wait until the third shows an "x" as its second byte; then all
  // three go out at once, 3 * 318 = 954. For the 400-byte entry, 318 + 81 = 399 bytes match and
  // the next is "y", so the last byte compared saves the line and both chunks come out, 636. In
  // the other two cases the first chunk settles the line, and the "\n" ending it is written as its
  // last piece.
  Case cases[] = {
      {"EmptyTestNeverHolds",
       std::make_unique<EmptyLineDeletion>(),
       {chunk, chunk, "\n"},
       {318, 636, 637},
       637},
      {"BlankTestHoldsBlanksOnly",
       std::make_unique<BlankLineDeletion>(),
       {blank_chunk, blank_chunk, " x" + blank_chunk.substr(2), chunk},
       {0, 0, 954, 1272},
       1272},
      {"ListTestDecidesAtTheStart",
       std::make_unique<ListLineDeletion>(std::vector<std::string>{"xy", "abc"}, false),
       {chunk, chunk, "\n"},
       {318, 636, 637},
       637},
      {"ListTestHoldsForALongEntry",
       std::make_unique<ListLineDeletion>(std::vector<std::string>{long_entry}, false),
       {chunk, std::string(81, 'x') + "y" + chunk.substr(82), chunk},
       {0, 636, 954},
       954},
  };
  for (Case& c : cases) {
    StringSink sink;
    PassOutput out(sink);
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      c.transform->Chunk(c.chunks[i], out);
      EXPECT_EQ(sink.bytes.size(), c.written_after[i]) << c.name << ", chunk " << i;
    }
    c.transform->Finish(out);
    EXPECT_EQ(sink.bytes.size(), c.written_at_end) << c.name;
    // Held chunks keep their boundaries: released together, they are still counted one by one.
    EXPECT_EQ(out.chunks_written(), static_cast<std::int64_t>(c.chunks.size())) << c.name;
  }
}

// The dialog ends with OK as soon as it opens.
bool PressOk(DelListDialogModel& model) {
  model.TakeValues("", model.DelNull());
  return true;
}

struct ListCase {
  const char* name;
  std::vector<std::string> entries;
  bool del_null;
  std::string input;
  std::string expected;
};

class ListPassTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListPassTest, DeletesLinesBeginningWithAnEntry) {
  const ListCase& c = GetParam();
  PassFixture f;
  f.Load(c.input);
  StoreDeletionList(f.profile, "DEL_LIST", c.entries);
  f.settings.DelNullOption1 = c.del_null ? 1 : 0;
  f.host.del_list_dialogs.push_back(PressOk);

  f.Run(ID_DELETE_BY_LIST1);

  EXPECT_EQ(f.Result(), c.expected);
  EXPECT_TRUE(f.files.converted);
}

const std::string kLong(400, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ListPassTest,
    ::testing::Values(
        ListCase{"Prefix",
                 {"abc"},
                 false,
                 "abc\r\nabcdef\r\nxabc\r\n abc\r\nABC\r\nab\r\nabc",
                 "xabc\r\n abc\r\nABC\r\nab\r\n"},
        ListCase{"TildeStandsForASpace",
                 {"~abc"},
                 false,
                 " abc\r\n~abc\r\n\tabc\r\n",
                 "~abc\r\n\tabc\r\n"},
        ListCase{"TildeInsideIsATilde", {"a~b"}, false, "a~b\r\na b\r\n", "a b\r\n"},
        ListCase{"TildeAloneMatchesLeadingSpace",
                 {"~"},
                 false,
                 " x\r\n\tx\r\nx\r\n  \r\n~\r\n",
                 "\tx\r\nx\r\n~\r\n"},
        ListCase{"FullWidthMatchesOnlyFullWidth",
                 {"\x82\x60\x82\x61"},
                 false,
                 "AB\r\n\x82\x60\x82\x61\x82\x62\r\n",
                 "AB\r\n"},
        ListCase{
            "FirstOfSeveralEntries", {"q", "ab", "zz"}, false, "abc\r\nqq\r\nz\r\nzz\r\n", "z\r\n"},
        ListCase{"EmptyListOptionOff", {}, false, "\r\nx\r\n\r\n", "\r\nx\r\n\r\n"},
        ListCase{"EmptyListOptionOn", {}, true, "\r\n x\r\n\r\n", " x\r\n"},
        ListCase{"OptionOffKeepsNewlineOnly", {"a"}, false, "\r\na\r\n", "\r\n"},
        ListCase{"NulIsComparedAsAByte",
                 {"a"},
                 false,
                 std::string("\0a\r\na\0\r\n", 8),
                 std::string("\0a\r\n", 4)},
        // A long line is judged by its start only: "abc" opening its second chunk is no match.
        ListCase{"LongLinesJudgedByTheirStart",
                 {"abc"},
                 false,
                 "abc" + kLong + "\r\n" + std::string(318, 'x') + "abc\r\n",
                 std::string(318, 'x') + "abc\r\n"},
        ListCase{"NewlineEndingALongLineIsNoEmptyLine",
                 {},
                 true,
                 std::string(318, 'x') + "\r\n\r\n",
                 std::string(318, 'x') + "\r\n"},
        // Hand-edited entries: longer than the edit box allows, they are compared whole, also
        // across the chunks of a line.
        ListCase{"EntryLongerThanAChunk",
                 {kLong},
                 false,
                 kLong + "tail\r\n" + kLong.substr(1) + "\r\n" + kLong,
                 kLong.substr(1) + "\r\n"},
        ListCase{"EntryLongerThanEightyBytes",
                 {std::string(80, 'e') + "f"},
                 false,
                 std::string(80, 'e') + "g\r\n" + std::string(80, 'e') + "f\r\n",
                 std::string(80, 'e') + "g\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key below COUNT that is missing or empty would begin every line; it is passed over.
TEST(ListPass, EmptyEntriesDeleteNothing) {
  PassFixture f;
  f.Load("abc\r\nxyz\r\n\r\n");
  f.profile.Write(
      {{"DEL_LIST", "COUNT", "3"}, {"DEL_LIST", "STRING1", ""}, {"DEL_LIST", "STRING2", "xy"}});
  f.host.del_list_dialogs.push_back(PressOk);
  f.Run(ID_DELETE_BY_LIST1);
  EXPECT_EQ(f.Result(), "abc\r\n\r\n");
}

TEST(ListPass, RecountsTheChunksWrittenAndClampsTheTopLine) {
  PassFixture f;
  f.Load("a1\r\nb\r\n" + std::string(318, 'b') + "\r\na2\r\n");
  StoreDeletionList(f.profile, "DEL_LIST2", {"a"});
  f.files.converted_lines = 5;
  f.files.converted_top = 4;
  f.host.del_list_dialogs.push_back(PressOk);
  f.Run(ID_DELETE_BY_LIST2);
  EXPECT_EQ(f.files.converted_lines, 3);
  EXPECT_EQ(f.files.converted_top, 3);
  EXPECT_EQ(f.files.current_work, f.dir.File(kWorkFile2));
  EXPECT_EQ(f.host.erased_repaints, 1);
}

// Large lists against the plain rule: a line goes exactly when it begins with an entry (a first
// "~" read as a space), or, with the option, when it is its newline alone. Entries share their
// first bytes, begin one another, repeat, hold bytes above 0x7F and run past a chunk, and the
// lines are made from them so that many match, many almost match and some are long.
class ListModelTest : public ::testing::TestWithParam<std::size_t> {};

std::string RandomText(std::mt19937& random, std::size_t size) {
  static const char kBytes[] = {'a', 'b', '~', ' ', '\x81', '\x40', '\xe0', '\xfc', '\x7f'};
  std::string s(size, 'a');
  for (char& c : s) c = kBytes[random() % sizeof kBytes];
  return s;
}

TEST_P(ListModelTest, DeletesExactlyTheLinesThatBeginWithAnEntry) {
  const std::size_t count = GetParam();
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t size = random() % 8 == 0 ? 1 + random() % 700 : 1 + random() % 12;
    // All but a few share their first byte.
    std::string entry =
        (random() % 16 == 0 ? RandomText(random, 1) : "\x81") + RandomText(random, size - 1);
    if (random() % 64 == 0) entry[0] = '~';
    entries.push_back(random() % 32 == 0 && !entries.empty() ? entries[random() % entries.size()]
                                                             : entry);
  }
  std::vector<std::string> matched;
  for (std::string e : entries) {
    if (e[0] == '~') e[0] = ' ';
    matched.push_back(e);
  }

  std::string input;
  std::string expected;
  std::int64_t expected_chunks = 0;
  const bool delete_empty = count % 2 == 0;
  for (int i = 0; i < 1500; ++i) {
    std::string line;
    const std::uint32_t kind = random() % 10;
    const std::string& from = matched[random() % matched.size()];
    if (kind < 4) {  // an entry's start, maybe all of it, then anything
      line = from.substr(0, random() % (from.size() + 1)) + RandomText(random, random() % 5);
    } else if (kind < 6) {  // an entry with one byte changed
      line = from;
      line[random() % line.size()] = RandomText(random, 1)[0];
    } else if (kind < 7) {
      line = "";
    } else if (kind < 8) {  // longer than a chunk
      line = from + RandomText(random, 300 + random() % 400);
    } else {
      line = RandomText(random, random() % 20);
    }
    bool deleted = line.empty() && delete_empty;
    for (const std::string& e : matched) {
      deleted = deleted || (!line.empty() && (line + "\n").starts_with(e));
    }
    input += line + "\r\n";
    if (!deleted) {
      expected += line + "\r\n";
      expected_chunks +=
          static_cast<std::int64_t>((line.size() + 1 + kChunkLimit - 1) / kChunkLimit);
    }
  }

  PassFixture f;
  f.Load(input);
  StoreDeletionList(f.profile, "DEL_LIST", entries);
  f.settings.DelNullOption1 = delete_empty ? 1 : 0;
  f.host.del_list_dialogs.push_back(PressOk);
  f.Run(ID_DELETE_BY_LIST1);
  EXPECT_TRUE(f.Result() == expected);
  EXPECT_EQ(f.files.converted_lines, expected_chunks);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListModelTest, ::testing::Values(1, 2, 7, 300, 32767));

// A long list none of whose entries is one byte, a few entries for each first two bytes, so that
// a line is searched past its first two: beside the plain rule, fed text-mode chunks and whole
// CR LF lines.
TEST(ListLineDeletion, LongListWithoutOneByteEntries) {
  std::mt19937 random(5);
  auto text = [&random](std::size_t size) {
    static const std::string kBytes = "abcdefghijklmnopqrstuvwxyz~ \r\t\x81\x40\x82\xa0\xfc\x7f";
    std::string s(size, 'a');
    for (char& c : s) c = kBytes[random() % kBytes.size()];
    return s;
  };
  std::vector<std::string> entries;
  for (int i = 0; i < 1500; ++i) entries.push_back(text(2 + random() % 5));
  entries.push_back("\xfc\x7f");  // the last pair of all
  std::string input;
  std::string expected;
  for (int i = 0; i < 6000; ++i) {
    const std::string& from = entries[random() % entries.size()];
    std::string line = from.substr(0, random() % (from.size() + 1)) + text(random() % 3);
    if (!line.empty() && random() % 4 == 0) line[random() % line.size()] = text(1)[0];
    bool deleted = false;
    for (std::string e : entries) {
      if (e[0] == '~') e[0] = ' ';
      deleted = deleted || (!line.empty() && (line + "\n").starts_with(e));
    }
    input += line + "\r\n";
    if (!deleted) expected += line + "\r\n";
  }
  ListLineDeletion text_mode(entries, false);
  EXPECT_TRUE(testing::FeedTextMode(text_mode, input).bytes == expected);
  ListLineDeletion whole_lines(entries, false);
  ASSERT_EQ(whole_lines.raw_text(), RawText::Lines);
  EXPECT_TRUE(testing::FeedRawLines(whole_lines, input).bytes == expected);
}

}  // namespace
}  // namespace kuvane
