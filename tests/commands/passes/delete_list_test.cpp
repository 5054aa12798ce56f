// The delete-by-list command: the entries the dialog adds are stored before the pass reads them,
// cancel keeps the list and the option, the two lists are apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines/deletion_list.h"
#include "pass_fixture.h"
#include "platform/failure.h"

namespace kuvane {
namespace {

using testing::PassFixture;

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
