#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lines/deletion_list.h"
#include "lines/line_deletion.h"
#include "pass_fixture.h"
#include "platform/failure.h"
#include "raw_lines_runner.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {
namespace {

using testing::PassFixture;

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

// Entries added in the dialog are in the profile when OK runs the pass, which reads them there;
// text left in the edit box at OK is not added.
TEST(ListCommand, OkRunsThePassWithTheStoredEntries) {
  PassFixture f;
  f.Load("abc\r\nzzz\r\n\r\nq\r\n");
  f.host.del_list_dialogs.push_back([](DelListDialogModel& model) {
    EXPECT_TRUE(model.AddEntry("ab", 1));
    model.TakeValues("zz", 1);  // typed, then OK pressed
    return true;
  });
  f.Run(ID_DELETE_BY_LIST1);
  EXPECT_EQ(f.Result(), "zzz\r\nq\r\n");
  EXPECT_EQ(ReadDeletionList(f.profile, "DEL_LIST"), std::vector<std::string>{"ab"});
  EXPECT_EQ(f.settings.DelNullOption1, 1);
  EXPECT_EQ(f.profile.GetInt("DEL_LIST", "DEL_NULL", -1), 1);
}

// Cancel runs no pass but keeps the list's changes, and the option is stored as last taken.
TEST(ListCommand, CancelKeepsTheListAndStoresTheOption) {
  struct Case {
    const char* name;
    std::function<bool(DelListDialogModel&)> dialog;
    std::vector<std::string> list;
    std::int16_t option;
  };
  const Case cases[] = {
      {"AddThenCancel",
       [](DelListDialogModel& m) {
         EXPECT_TRUE(m.AddEntry("abc", 1));
         return false;
       },
       {"abc", "old"},
       1},
      {"RemoveThenCancel",
       [](DelListDialogModel& m) {
         EXPECT_TRUE(m.RemoveEntry(0));
         return false;
       },
       {},
       1},
      // The check box changed but never taken: the option the dialog opened with is stored.
      {"CancelAlone", [](DelListDialogModel&) { return false; }, {"old"}, 1},
      {"RefusedAddTakesTheCheckBox",
       [](DelListDialogModel& m) {
         EXPECT_FALSE(m.AddEntry("", 0));
         return false;
       },
       {"old"},
       0},
  };
  for (const Case& c : cases) {
    PassFixture f;
    f.Load("abc\r\n\r\n");
    StoreDeletionList(f.profile, "DEL_LIST", {"old"});
    f.settings.DelNullOption1 = 1;
    f.host.del_list_dialogs.push_back(c.dialog);
    f.Run(ID_DELETE_BY_LIST1);
    EXPECT_EQ(ReadDeletionList(f.profile, "DEL_LIST"), c.list) << c.name;
    EXPECT_EQ(f.settings.DelNullOption1, c.option) << c.name;
    EXPECT_EQ(f.profile.GetInt("DEL_LIST", "DEL_NULL", -1), c.option) << c.name;
    EXPECT_FALSE(f.files.converted) << c.name;
    EXPECT_EQ(f.files.current_work, f.dir.File(kWorkFile1)) << c.name;
    EXPECT_EQ(f.host.repaints, 0) << c.name;
  }
}

TEST(ListCommand, ListsOneAndTwoAreSeparate) {
  PassFixture f;
  f.Load("one\r\ntwo\r\n");
  f.host.del_list_dialogs.push_back([](DelListDialogModel& m) {
    m.AddEntry("one", 1);
    return false;
  });
  f.host.del_list_dialogs.push_back([](DelListDialogModel& m) {
    EXPECT_TRUE(m.Items().empty()) << "list 2 shows none of list 1";
    m.AddEntry("two", 0);
    return true;
  });
  f.Run(ID_DELETE_BY_LIST1);
  f.Run(ID_DELETE_BY_LIST2);
  EXPECT_EQ(f.Result(), "one\r\n");
  EXPECT_EQ(ReadDeletionList(f.profile, "DEL_LIST"), std::vector<std::string>{"one"});
  EXPECT_EQ(ReadDeletionList(f.profile, "DEL_LIST2"), std::vector<std::string>{"two"});
  EXPECT_EQ(f.settings.DelNullOption1, 1);
  EXPECT_EQ(f.settings.DelNullOption2, 0);
  EXPECT_EQ(f.profile.GetInt("DEL_LIST", "DEL_NULL", -1), 1);
  EXPECT_EQ(f.profile.GetInt("DEL_LIST2", "DEL_NULL", -1), 0);
}

// The option chosen in the dialog reaches the profile even when the pass after OK fails.
TEST(ListCommand, OptionStoredWhenThePassFails) {
  PassFixture f;
  f.Load("a\r\n");
  // Someone else's file stands at the name the pass writes.
  std::filesystem::remove(f.files.other_work);
  testing::WriteFileBytes(f.files.other_work, "not the window's");
  f.host.del_list_dialogs.push_back([](DelListDialogModel& m) {
    m.TakeValues("", 1);
    return true;
  });
  EXPECT_THROW(f.Run(ID_DELETE_BY_LIST1), FileError);
  EXPECT_EQ(f.settings.DelNullOption1, 1);
  EXPECT_EQ(f.profile.GetInt("DEL_LIST", "DEL_NULL", -1), 1);
  EXPECT_FALSE(f.files.converted);
}

}  // namespace
}  // namespace kuvane

namespace kuvane {
namespace {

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
