// The command table: each entry is whole, and the window keeps the passes applied since Open.

#include "commands/command_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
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

  std::filesystem::remove(files_.m_strCurrentWork);  // the next pass's input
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
  host_.ChooseFile(FileChoice{files_.m_strCurrentWork, kWorkFile2});
  EXPECT_FALSE(Run(ID_FILE_OPEN));
  EXPECT_EQ(Recorded(), std::vector<std::string>{"--delete-empty-lines"});

  EXPECT_TRUE(Open("b.txt", "b\r\n"));
  EXPECT_TRUE(applied_.empty());

  // An Open that fails keeps the file it had loaded, and with it that file's list.
  host_.Answer(Reply::Yes);
  ASSERT_TRUE(Run(ID_DELETE_BLANK_LINES));
  host_.Answer(Reply::Yes).ChooseFile(FileChoice{dir_.File("gone.txt"), "gone.txt"});
  EXPECT_FALSE(Run(ID_FILE_OPEN));
  EXPECT_TRUE(files_.m_bLoaded);
  EXPECT_EQ(Recorded(), std::vector<std::string>{"--delete-blank-lines"});
}

}  // namespace
}  // namespace kuvane
