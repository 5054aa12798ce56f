#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines/deletion_list.h"
#include "lines/line_commands.h"
#include "pass_fixture.h"
#include "platform/failure.h"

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
  EXPECT_TRUE(f.files.m_bConverted);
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
  f.files.m_nConvertedLines = 5;
  f.files.m_nConvertedTop = 4;
  f.host.del_list_dialogs.push_back(PressOk);
  f.Run(ID_DELETE_BY_LIST2);
  EXPECT_EQ(f.files.m_nConvertedLines, 3);
  EXPECT_EQ(f.files.m_nConvertedTop, 3);
  EXPECT_EQ(f.files.m_strCurrentWork, f.dir.File(kWorkFile2));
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
    EXPECT_FALSE(f.files.m_bConverted) << c.name;
    EXPECT_EQ(f.files.m_strCurrentWork, f.dir.File(kWorkFile1)) << c.name;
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
  std::filesystem::remove(f.files.m_strCurrentWork);
  f.host.del_list_dialogs.push_back([](DelListDialogModel& m) {
    m.TakeValues("", 1);
    return true;
  });
  EXPECT_THROW(f.Run(ID_DELETE_BY_LIST1), FileError);
  EXPECT_EQ(f.settings.DelNullOption1, 1);
  EXPECT_EQ(f.profile.GetInt("DEL_LIST", "DEL_NULL", -1), 1);
  EXPECT_FALSE(f.files.m_bConverted);
}

}  // namespace
}  // namespace kuvane
