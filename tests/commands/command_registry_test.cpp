// The command table: each entry is whole, and the window keeps the passes applied since Open.

#include "commands/command_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/failure.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;
using testing::TempDir;

std::optional<std::string> Bytes(std::string_view text) { return std::string(text); }

TEST(CommandTable, EachEntryDeclaresWhatItsKindNeeds) {
  std::set<int> ids;
  for (const CommandInfo& command : Commands()) {
    SCOPED_TRACE(command.id);
    EXPECT_TRUE(ids.insert(command.id).second) << "an identifier used twice";
    EXPECT_STRNE(command.prompt, "");
    // Exactly one of: a handler, or a question that leads to a pass.
    EXPECT_NE(command.handler == nullptr, command.ask == nullptr);
    if (command.handler != nullptr) {
      EXPECT_TRUE(command.pass.option.empty());
    }
    // The window shows a command that runs a pass where its entry says.
    EXPECT_EQ(command.ask != nullptr, command.menu.menu != PassMenu::None);
    EXPECT_EQ(command.menu.caption != nullptr, command.menu.menu != PassMenu::None);
  }
  std::set<std::string_view> options;
  for (const PassInfo& pass : Passes()) {
    SCOPED_TRACE(pass.option);
    EXPECT_TRUE(pass.option.starts_with("--"));
    EXPECT_TRUE(options.insert(pass.option).second) << "an option declared twice";
    EXPECT_EQ(FindPass(pass.option), &pass);
    EXPECT_NE(pass.parse, nullptr);
    EXPECT_NE(pass.format, nullptr);
    EXPECT_NE(pass.make, nullptr);
    EXPECT_FALSE(pass.help.empty());
    EXPECT_EQ(pass.value_name.empty(), pass.value == OptionValue::None);
    // The manual page's entry starts with its tag line, which names the option.
    std::string tag(pass.manual.substr(0, pass.manual.find('\n')));
    for (std::size_t at = 0; (at = tag.find("\\-", at)) != std::string::npos;) tag.erase(at, 1);
    EXPECT_NE(tag.find(pass.option), std::string::npos) << "manual tag line " << tag;
    EXPECT_TRUE(pass.manual.ends_with('\n'));
    if (pass.variant == PassVariant::Block) {
      EXPECT_EQ(pass.recount, Recount::None);
    }
  }
  EXPECT_EQ(FindCommand(0), nullptr) << "a pass of kuvane-batch alone is no window command";
}

// An opened file with a scripted user, its commands run as the window runs them.
class AppliedPasses : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Open("a.txt", "a\tb,c\r\n\r\nabc\r\n")); }

  // Opens `name` holding `bytes`; false when Open failed.
  bool Open(const std::string& name, const std::string& bytes) {
    host_.ChooseFile(FileChoice{dir_.Write(name, bytes), name});
    return Run(ID_FILE_OPEN);
  }
  bool Run(int id) {
    try {
      testing::RunWindowCommand(id, host_, files_, settings_, profile_, applied_);
      return true;
    } catch (const FileError&) {
      return false;
    }
  }
  std::vector<std::string> Recorded() const {
    std::vector<std::string> options;
    for (const PassRequest& request : applied_) options.push_back(FormatPass(request, Bytes));
    return options;
  }

  TempDir dir_;
  PrivateProfile profile_{dir_.path() / "KUVANE.INI"};
  ScriptedHost host_;
  WorkFileSet files_;
  ConversionSettings settings_;
  std::vector<PassRequest> applied_;
};

TEST_F(AppliedPasses, EachCompletedPassIsAddedInOrder) {
  settings_.TabWidth = 0;  // stands for the default width, which is what ran
  host_.Answer(Reply::Yes);
  EXPECT_TRUE(Run(ID_TAB_TO_SPACE));
  host_.case_dialogs.push_back(ScriptedHost::Ok<std::int16_t>([](std::int16_t& m) { m = 0; }));
  EXPECT_TRUE(Run(ID_CONVERT_CASE));
  host_.Answer(Reply::Yes);
  EXPECT_TRUE(Run(ID_COMMA_TO_TAB));
  host_.del_list_dialogs.push_back([](DelListDialogModel& model) {
    model.TakeValues("", 1);
    return true;
  });
  EXPECT_TRUE(Run(ID_DELETE_BY_LIST2));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"--expand-tabs=4", "--case=upper",
                                                  "--commas-to-tabs", "--delete-list=2"}));
}

TEST_F(AppliedPasses, ADeclinedQuestionOrAFailedPassAddsNothing) {
  host_.Answer(Reply::No);
  EXPECT_TRUE(Run(ID_DELETE_EMPTY_LINES));
  host_.width_dialogs.push_back(ScriptedHost::Cancel<WidthGroupOptions>());
  EXPECT_TRUE(Run(ID_CONVERT_WIDTH));
  host_.del_list_dialogs.push_back([](DelListDialogModel&) { return false; });
  EXPECT_TRUE(Run(ID_DELETE_BY_LIST1));
  EXPECT_TRUE(applied_.empty());
  // The tab width is a setting, not a pass.
  host_.tab_width_dialogs.push_back(ScriptedHost::Ok<std::int16_t>([](std::int16_t& w) { w = 8; }));
  EXPECT_TRUE(Run(ID_TAB_WIDTH));
  EXPECT_TRUE(applied_.empty());

  // Someone else's file stands at the name the next pass writes.
  std::filesystem::remove(files_.other_work);
  testing::WriteFileBytes(files_.other_work, "not the window's");
  host_.Answer(Reply::Yes);
  EXPECT_FALSE(Run(ID_TAB_TO_COMMA));
  EXPECT_TRUE(applied_.empty());
}

TEST_F(AppliedPasses, OpenStartsTheListAfresh) {
  host_.Answer(Reply::Yes);
  ASSERT_TRUE(Run(ID_DELETE_EMPTY_LINES));
  ASSERT_EQ(applied_.size(), 1u);

  // Open cancelled at its question or its file dialog, or refusing a work file, keeps the file
  // and its list.
  host_.Answer(Reply::No);
  EXPECT_TRUE(Run(ID_FILE_OPEN));
  host_.Answer(Reply::Yes).ChooseFile(std::nullopt);
  EXPECT_TRUE(Run(ID_FILE_OPEN));
  EXPECT_EQ(applied_.size(), 1u);
  host_.ChooseFile(FileChoice{files_.current_work, kWorkFile2});
  EXPECT_FALSE(Run(ID_FILE_OPEN));
  EXPECT_EQ(Recorded(), std::vector<std::string>{"--delete-empty-lines"});

  EXPECT_TRUE(Open("b.txt", "b\r\n"));
  EXPECT_TRUE(applied_.empty());

  // An Open that fails keeps the file it had loaded, and with it that file's list.
  host_.Answer(Reply::Yes);
  ASSERT_TRUE(Run(ID_DELETE_BLANK_LINES));
  host_.Answer(Reply::Yes).ChooseFile(FileChoice{dir_.File("gone.txt"), "gone.txt"});
  EXPECT_FALSE(Run(ID_FILE_OPEN));
  EXPECT_TRUE(files_.loaded);
  EXPECT_EQ(Recorded(), std::vector<std::string>{"--delete-blank-lines"});
}

// The dialogs open with the stored choices and keep what they end with; the request is what
// runs, so a stored value the spelling has no name for still records an option that parses.
TEST_F(AppliedPasses, TheNormalisingCommandsRunTheirStoredChoices) {
  settings_.JisWidth = 5;  // any value but 0 is full width
  settings_.Dashes = {1, 0, 7};
  host_.unify_codes_dialogs.push_back(ScriptedHost::Ok<std::monostate>([](std::monostate&) {}));
  EXPECT_TRUE(Run(ID_CONVERT_UNIFY_CODES));
  host_.jis_x0208_dialogs.push_back(
      ScriptedHost::Ok<std::int16_t>([](std::int16_t& width) { EXPECT_EQ(width, 5); }));
  EXPECT_TRUE(Run(ID_CONVERT_JIS_X0208));
  host_.dash_dialogs.push_back(ScriptedHost::Ok<DashOptions>([](DashOptions& rules) {
    EXPECT_EQ(rules, (DashOptions{1, 0, 7}));
  }));
  EXPECT_TRUE(Run(ID_CONVERT_DASHES));
  // The next time the choices made are shown and run.
  host_.jis_x0208_dialogs.push_back(ScriptedHost::Ok<std::int16_t>([](std::int16_t& w) { w = 0; }));
  EXPECT_TRUE(Run(ID_CONVERT_JIS_X0208));
  host_.dash_dialogs.push_back(ScriptedHost::Ok<DashOptions>([](DashOptions& d) { d = {}; }));
  EXPECT_TRUE(Run(ID_CONVERT_DASHES));
  EXPECT_EQ(settings_.JisWidth, 0);
  EXPECT_EQ(settings_.Dashes, DashOptions{});
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{"--unify-codes", "--jis-x0208=full", "--dashes=kana,join",
                                      "--jis-x0208=half", "--dashes=none"}));
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "dialog-unify-codes"), 1);
}

TEST_F(AppliedPasses, CancellingANormalisingDialogRunsNothingAndKeepsTheChoices) {
  settings_.JisWidth = 1;
  settings_.Dashes = {0, 1, 0};
  host_.unify_codes_dialogs.push_back(ScriptedHost::Cancel<std::monostate>());
  host_.jis_x0208_dialogs.push_back([](std::int16_t& w) {
    w = 0;
    return false;
  });
  host_.dash_dialogs.push_back([](DashOptions& d) {
    d = {1, 1, 1};
    return false;
  });
  for (int id : {ID_CONVERT_UNIFY_CODES, ID_CONVERT_JIS_X0208, ID_CONVERT_DASHES})
    EXPECT_TRUE(Run(id));
  EXPECT_TRUE(applied_.empty());
  EXPECT_FALSE(files_.converted);
  EXPECT_EQ(settings_.JisWidth, 1);
  EXPECT_EQ(settings_.Dashes, (DashOptions{0, 1, 0}));
}

// The JIS X 0208 conversion reports in the status bar how many characters it had to leave;
// no other pass writes the prompt pane.
TEST_F(AppliedPasses, TheJisX0208CommandShowsHowManyCharactersStayed) {
  auto jis = [this](std::int16_t width) {
    host_.jis_x0208_dialogs.push_back(
        ScriptedHost::Ok<std::int16_t>([width](std::int16_t& w) { w = width; }));
    return Run(ID_CONVERT_JIS_X0208);
  };
  // ① becomes 1; 纊 as an IBM extension (FA5C) and as an NEC-selected one (ED40), and 髙 (FBFC),
  // have no JIS X 0208 form. The last one is split by the chunk limit.
  const std::string kept_at_limit = std::string(317, 'a') + "\xfb\xfc";
  ASSERT_TRUE(Open("v.txt", "\x87\x40\xfa\x5c\xed\x40x\r\n" + kept_at_limit + "\r\n"));
  ASSERT_TRUE(jis(0));
  EXPECT_EQ(host_.panes[0], "JIS第一・第二水準にない文字: 3");
  EXPECT_EQ(testing::ReadFileBytes(files_.current_work),
            "1\xfa\x5c\xed\x40x\r\n" + kept_at_limit + "\r\n");

  // Each run counts afresh: a result without vendor characters reports none.
  host_.Answer(Reply::Yes);  // the converted result may be discarded
  ASSERT_TRUE(Open("w.txt", "\x87\x40\x87\x8a\r\n"));
  ASSERT_TRUE(jis(1));
  EXPECT_EQ(host_.panes[0], "JIS第一・第二水準にない文字: 0");
  EXPECT_EQ(testing::ReadFileBytes(files_.current_work), "\x82\x50(\x8a\x94)\r\n");

  const auto pane0 = std::count(host_.calls.begin(), host_.calls.end(), "pane0");
  host_.unify_codes_dialogs.push_back(ScriptedHost::Ok<std::monostate>([](std::monostate&) {}));
  ASSERT_TRUE(Run(ID_CONVERT_UNIFY_CODES));
  host_.dash_dialogs.push_back(ScriptedHost::Ok<DashOptions>([](DashOptions&) {}));
  ASSERT_TRUE(Run(ID_CONVERT_DASHES));
  host_.Answer(Reply::Yes);
  ASSERT_TRUE(Run(ID_DELETE_EMPTY_LINES));
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "pane0"), pane0);

  // A pass that fails reports nothing: someone else's file stands at the name it writes.
  std::filesystem::remove(files_.other_work);
  testing::WriteFileBytes(files_.other_work, "not the window's");
  host_.panes[0].clear();
  EXPECT_FALSE(jis(0));
  EXPECT_EQ(host_.panes[0], "");
}

}  // namespace
}  // namespace kuvane
