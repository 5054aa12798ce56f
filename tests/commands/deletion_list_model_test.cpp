#include "commands/deletion_list_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "lines/deletion_list.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;
using testing::TempDir;

constexpr char kSection[] = "DEL_LIST";

struct ModelFixture {
  TempDir dir;
  PrivateProfile profile{dir.path() / "KUVANE.INI"};
  ScriptedHost host;

  void Store(const std::vector<std::string>& entries) {
    StoreDeletionList(profile, kSection, entries);
  }
  std::int64_t Count() const { return profile.GetInt(kSection, "COUNT", -1); }
  std::string Entry(int i) const {
    return profile.GetString(kSection, "STRING" + std::to_string(i), "<missing>");
  }
  std::vector<std::string> Stored() const {
    std::vector<std::string> entries;
    for (int i = 0; i < Count(); ++i) entries.push_back(Entry(i));
    return entries;
  }
};

struct AddCase {
  const char* name;
  std::string entry;
  bool added;
  std::optional<std::string> message;  // text shown under "入力エラー"
};

class AddEntryTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddEntryTest, AddsValidEntriesAndRefusesTheRest) {
  const AddCase& c = GetParam();
  ModelFixture f;
  f.Store({"m"});
  DelListModel model(f.host, f.profile, kSection, 0);

  EXPECT_EQ(model.AddEntry(c.entry, 1), c.added);

  EXPECT_EQ(model.DelNull(), 1) << "the check box is taken whether or not the entry is added";
  if (c.added) {
    EXPECT_EQ(model.Entry(), "");
    EXPECT_EQ(f.Stored(), model.Items());
    EXPECT_EQ(f.Count(), 2);
  } else {
    EXPECT_EQ(model.Entry(), c.entry) << "a refused text stays in the edit box";
    EXPECT_EQ(model.Items(), std::vector<std::string>{"m"});
    EXPECT_EQ(f.Stored(), std::vector<std::string>{"m"});
  }
  if (c.message) {
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, *c.message);
    EXPECT_EQ(f.host.messages[0].caption, "入力エラー");
    EXPECT_EQ(f.host.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(f.host.messages[0].icon, Icon::None);
  } else {
    EXPECT_TRUE(f.host.messages.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddEntryTest,
    ::testing::Values(AddCase{"Ascii", "abc", true, std::nullopt},
                      AddCase{"Tilde", "~abc", true, std::nullopt},
                      AddCase{"FullWidth", "\x82\x60\x82\x61", true, std::nullopt},
                      AddCase{"EightyBytes", std::string(80, 'e'), true, std::nullopt},
                      AddCase{"LeadingSpace", " abc", false,
                              "スペースから始まる文字は入力できませんので、スペースの代わりに ~ "
                              "を入力してください"},
                      AddCase{"Empty", "", false, "改行は入力できません．"},
                      AddCase{"LeadingTab", "\tabc", false, std::nullopt},
                      AddCase{"LeadingControlByte", "\x01x", false, std::nullopt},
                      AddCase{"LongerThanTheEditBox", std::string(81, 'e'), false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DelListModel, KeepsItemsSortedAndStoresThemInThatOrder) {
  ModelFixture f;
  // A hand-edited profile in no order, with a key below COUNT missing.
  f.profile.Write(
      {{kSection, "COUNT", "3"}, {kSection, "STRING0", "q"}, {kSection, "STRING2", "c"}});
  DelListModel model(f.host, f.profile, kSection, 0);
  EXPECT_EQ(model.Items(), (std::vector<std::string>{"", "c", "q"}));

  for (const char* entry : {"b", "\x82\xa0", "a", "b"}) EXPECT_TRUE(model.AddEntry(entry, 0));
  const std::vector<std::string> expected{"", "a", "b", "b", "c", "q", "\x82\xa0"};
  EXPECT_EQ(model.Items(), expected) << "byte order, the same text twice";
  EXPECT_EQ(f.Stored(), expected);
  EXPECT_EQ(f.Count(), 7);
}

TEST(DelListModel, RemovalStoresTheShorterListAndLeavesTheFormerLastKey) {
  ModelFixture f;
  f.Store({"a", "b", "c"});
  {
    DelListModel model(f.host, f.profile, kSection, 0);
    EXPECT_TRUE(model.RemoveEntry(1));
    EXPECT_EQ(model.Items(), (std::vector<std::string>{"a", "c"}));
  }
  EXPECT_EQ(f.Count(), 2);
  EXPECT_EQ(f.Entry(0), "a");
  EXPECT_EQ(f.Entry(1), "c");
  EXPECT_EQ(f.Entry(2), "c") << "STRING2 stays beyond COUNT";
  DelListModel reopened(f.host, f.profile, kSection, 0);
  EXPECT_EQ(reopened.Items(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(f.host.messages.empty());
}

TEST(DelListModel, RemovingWithNothingSelectedShowsAMessageAndChangesNothing) {
  for (int index : {-1, 2}) {
    ModelFixture f;
    f.Store({"a", "b"});
    const std::string profile_before = testing::ReadFileBytes(f.profile.path().string());
    DelListModel model(f.host, f.profile, kSection, 0);
    EXPECT_FALSE(model.RemoveEntry(index));
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, "削除する項目が選択されていません");
    EXPECT_EQ(f.host.messages[0].caption, "項目選択なし");
    EXPECT_EQ(f.host.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(f.host.messages[0].icon, Icon::None);
    EXPECT_EQ(model.Items().size(), 2u);
    EXPECT_EQ(testing::ReadFileBytes(f.profile.path().string()), profile_before);
  }
}

// The members hold what was last taken from the controls (at the opening, at Add, at OK); the
// dialog puts them back after a removal, so anything typed since is lost.
TEST(DelListModel, MembersHoldTheValuesLastTaken) {
  ModelFixture f;
  f.Store({"a", "b"});
  DelListModel model(f.host, f.profile, kSection, 1);
  EXPECT_EQ(model.Entry(), "");
  EXPECT_EQ(model.DelNull(), 1);

  EXPECT_TRUE(model.RemoveEntry(0));
  EXPECT_EQ(model.Entry(), "");
  EXPECT_EQ(model.DelNull(), 1);

  f.host.messages.clear();
  EXPECT_FALSE(model.AddEntry(" typed", 0));  // refused, but its values are taken
  EXPECT_TRUE(model.RemoveEntry(0));
  EXPECT_EQ(model.Entry(), " typed");
  EXPECT_EQ(model.DelNull(), 0);

  model.TakeValues("left over", 1);
  EXPECT_EQ(model.Entry(), "left over");
  EXPECT_EQ(model.DelNull(), 1);
  EXPECT_TRUE(model.Items().empty());
  EXPECT_EQ(f.Count(), 0);
}

// A profile that cannot be written keeps the dialog open: the failure is reported and the list
// shows what the profile still holds.
TEST(DelListModel, StoreFailureIsReportedAndTheListStaysAsStored) {
  TempDir dir;
  testing::WriteFileBytes(dir.File("plain-file"), "x");
  PrivateProfile profile(dir.path() / "plain-file" / "KUVANE.INI");  // a directory that cannot be
  ScriptedHost host;
  DelListModel model(host, profile, kSection, 0);
  EXPECT_FALSE(model.AddEntry("abc", 0));
  EXPECT_TRUE(model.Items().empty());
  EXPECT_EQ(model.Entry(), "abc");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, texts::kCommandFailed);
  EXPECT_EQ(host.messages[0].caption, texts::kAppTitle);
  EXPECT_EQ(host.messages[0].icon, Icon::Stop);
}

}  // namespace
}  // namespace kuvane
