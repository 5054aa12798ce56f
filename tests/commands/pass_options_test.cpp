// The questions the passes' commands ask: a cancelled dialog keeps each of the four
// character-conversion commands' stored choices and converts nothing, and a declined Yes/No
// confirmation changes nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pass_fixture.h"
#include "passes/conversion_command_fixture.h"

namespace kuvane {
namespace {

using testing::ConvertCommands;
using testing::PassFixture;

TEST_F(ConvertCommands, CancelChangesNothing) {
  const ConversionSettings stored = [] {
    ConversionSettings s;
    s.WidthOptions = {1, 2, 1, 2, 1};
    s.SymbolOptions = {1, 2, 1, 2, 1, 2, 1};
    s.CaseMode = 1;
    s.KanaMode = 1;
    return s;
  }();
  // Each dialog is changed and then cancelled.
  host_.width_dialogs.push_back([](WidthGroupOptions& v) {
    v.alpha = 0;
    return false;
  });
  host_.symbol_dialogs.push_back([](SymbolGroupOptions& v) {
    v[0] = 0;
    return false;
  });
  host_.case_dialogs.push_back([](std::int16_t& mode) {
    mode = 0;
    return false;
  });
  host_.kana_dialogs.push_back([](std::int16_t& mode) {
    mode = 0;
    return false;
  });
  for (const int command :
       {ID_CONVERT_WIDTH, ID_CONVERT_SYMBOL, ID_CONVERT_CASE, ID_CONVERT_KANA}) {
    settings_ = stored;
    Run(command);
    EXPECT_EQ(settings_.WidthOptions.alpha, 1);
    EXPECT_EQ(settings_.SymbolOptions, stored.SymbolOptions);
    EXPECT_EQ(settings_.CaseMode, 1);
    EXPECT_EQ(settings_.KanaMode, 1);
  }
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"dialog-width", "dialog-symbols", "dialog-case",
                                                   "dialog-kana"}));
  EXPECT_EQ(files_.current_work, work1_);
  EXPECT_FALSE(std::filesystem::exists(work2_));
  EXPECT_FALSE(files_.converted);
  EXPECT_EQ(host_.repaints, 0);
  EXPECT_EQ(testing::ReadFileBytes(work1_), kSource);
}

// Every confirmation asks Yes/No without an icon; any answer but Yes leaves the work files, the
// flags and the view alone.
struct Question {
  const char* name;
  std::function<void(PassFixture&)> command;
  const char* text;
  const char* caption;
};

class DeclinedQuestion : public ::testing::TestWithParam<Question> {};

TEST_P(DeclinedQuestion, AsksThenChangesNothing) {
  const Question& q = GetParam();
  for (Reply reply : {Reply::No, Reply::Cancel}) {
    PassFixture f;
    f.Load("a\tb,c\r\n\r\n  \r\n");
    f.files.converted_lines = 3;
    f.files.converted_top = 2;
    const WorkFileSet before = f.files;
    f.host.Answer(reply);

    q.command(f);

    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, q.text);
    EXPECT_EQ(f.host.messages[0].caption, q.caption);
    EXPECT_EQ(f.host.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(f.host.messages[0].icon, Icon::None);
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"message"});
    EXPECT_EQ(f.files.current_work, before.current_work);
    EXPECT_FALSE(f.files.converted);
    EXPECT_EQ(f.files.converted_lines, 3);
    EXPECT_EQ(f.files.converted_top, 2);
    EXPECT_FALSE(std::filesystem::exists(f.dir.File(kWorkFile2)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DeclinedQuestion,
    ::testing::Values(Question{"TabToSpace", [](PassFixture& f) { f.Run(ID_TAB_TO_SPACE); },
                               "タブ停止位置までスペースを挿入します。", "タブをスペースに変換"},
                      Question{"TabToComma", [](PassFixture& f) { f.Run(ID_TAB_TO_COMMA); },
                               "タブをカンマに変換します。", "タブ→カンマ"},
                      Question{"CommaToTab", [](PassFixture& f) { f.Run(ID_COMMA_TO_TAB); },
                               "カンマをタブに変換します。", "カンマ→タブ"},
                      Question{"DeleteEmptyLines",
                               [](PassFixture& f) { f.Run(ID_DELETE_EMPTY_LINES); },
                               "改行だけの行を削除します", "行頭の改行削除"},
                      Question{"DeleteBlankLines",
                               [](PassFixture& f) { f.Run(ID_DELETE_BLANK_LINES); },
                               "空の行を削除します", "空白行削除"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kuvane
