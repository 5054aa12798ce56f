// The four character-conversion commands on a real working copy: the dialog opens with the
// stored choices, OK stores them and converts into the other work file, cancel changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "commands/file_commands.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;

// ｶﾞ AbC ア,｡ー, then a line of 400 letters (two chunks), then あ. The comma and ｡ belong to
// symbol group 1, ー to group 7.
const std::string kSource = std::string("\xB6\xDE AbC \x83\x41,\xA1\x81\x5B\r\n") +
                            std::string(400, 'q') + "\r\n\x82\xA0\r\n";

class ConvertCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string source = dir_.Write("text.txt", kSource);
    host_.ChooseFile(FileChoice{source, "text.txt"});
    OnFileOpen(host_, files_);
    ASSERT_TRUE(files_.loaded);
    host_.calls.clear();
    host_.repaints = 0;
    host_.erased_repaints = 0;
    work1_ = dir_.File("___WORK1.TMP");
    work2_ = dir_.File("___WORK2.TMP");
    ASSERT_EQ(testing::ReadFileBytes(work1_), kSource);
  }

  // A completed pass: the result is in the other work file, the previous one is untouched.
  void ExpectConverted(const std::string& result) {
    EXPECT_EQ(files_.current_work, work2_);
    EXPECT_EQ(files_.other_work, work1_);
    EXPECT_EQ(testing::ReadFileBytes(work1_), kSource);
    EXPECT_EQ(testing::ReadFileBytes(work2_), result);
    EXPECT_TRUE(files_.converted);
    EXPECT_FALSE(files_.saved);
    EXPECT_EQ(host_.erased_repaints, 1);
    EXPECT_EQ(host_.wait_depth, 0);
  }

  // Runs command `id` as the window does.
  void Run(int id) { testing::RunWindowCommand(id, host_, files_, settings_, profile_); }

  testing::TempDir dir_;
  PrivateProfile profile_{dir_.path() / "KUVANE.INI"};
  ScriptedHost host_;
  WorkFileSet files_;
  ConversionSettings settings_;
  std::string work1_;
  std::string work2_;
};

TEST_F(ConvertCommands, WidthStoresTheChoicesAndConverts) {
  settings_.WidthOptions = {0, 1, 0, 0, 2};
  files_.converted_lines = 99;  // a pass that keeps the lines does not recount
  host_.width_dialogs.push_back(ScriptedHost::Ok<WidthGroupOptions>([](WidthGroupOptions& v) {
    EXPECT_EQ(v.hiragana, 0);
    EXPECT_EQ(v.katakana, 1);
    EXPECT_EQ(v.alpha, 0);
    EXPECT_EQ(v.digit, 0);
    EXPECT_EQ(v.other, 2);
    v.alpha = 1;
    v.hiragana = 1;
  }));
  Run(ID_CONVERT_WIDTH);
  EXPECT_EQ(settings_.WidthOptions.katakana, 1);
  EXPECT_EQ(settings_.WidthOptions.alpha, 1);
  EXPECT_EQ(settings_.WidthOptions.hiragana, 1);
  EXPECT_EQ(settings_.WidthOptions.other, 2);
  std::string wide_q;
  for (int i = 0; i < 400; ++i) wide_q += "\x82\x91";
  ExpectConverted("\x83\x4B \x82\x60\x82\x82\x82\x62 \x83\x41,\xA1\x81\x5B\r\n" + wide_q +
                  "\r\n\xB1\r\n");
  EXPECT_EQ(files_.converted_lines, 99);
}

TEST_F(ConvertCommands, SymbolStoresTheChoicesAndConverts) {
  settings_.SymbolOptions = {1, 0, 0, 0, 0, 0, 2};
  host_.symbol_dialogs.push_back(ScriptedHost::Ok<SymbolGroupOptions>([](SymbolGroupOptions& v) {
    EXPECT_EQ(v, (std::array<std::int16_t, 7>{1, 0, 0, 0, 0, 0, 2}));
    v[6] = 0;
  }));
  Run(ID_CONVERT_SYMBOL);
  EXPECT_EQ(settings_.SymbolOptions, (std::array<std::int16_t, 7>{1, 0, 0, 0, 0, 0, 0}));
  // Group 1 widens the comma and ｡; ー stays, since group 7 was set back to 0.
  ExpectConverted(std::string("\xB6\xDE AbC \x83\x41\x81\x43\x81\x42\x81\x5B\r\n") +
                  std::string(400, 'q') + "\r\n\x82\xA0\r\n");
}

TEST_F(ConvertCommands, CaseStoresTheChoiceConvertsAndRecounts) {
  settings_.CaseMode = 1;
  files_.converted_lines = 99;
  host_.case_dialogs.push_back(ScriptedHost::Ok<std::int16_t>([](std::int16_t& mode) {
    EXPECT_EQ(mode, 1);
    mode = 0;
  }));
  Run(ID_CONVERT_CASE);
  EXPECT_EQ(settings_.CaseMode, 0);
  ExpectConverted(std::string("\xB6\xDE ABC \x83\x41,\xA1\x81\x5B\r\n") + std::string(400, 'Q') +
                  "\r\n\x82\xA0\r\n");
  EXPECT_EQ(files_.converted_lines, 4);  // the long line is two chunks
}

TEST_F(ConvertCommands, KanaStoresTheChoiceAndConverts) {
  host_.kana_dialogs.push_back(ScriptedHost::Ok<std::int16_t>([](std::int16_t& mode) {
    EXPECT_EQ(mode, 0);
    mode = 1;
  }));
  Run(ID_CONVERT_KANA);
  EXPECT_EQ(settings_.KanaMode, 1);
  ExpectConverted(std::string("\xB6\xDE AbC \x83\x41,\xA1\x81\x5B\r\n") + std::string(400, 'q') +
                  "\r\n\x83\x41\r\n");
}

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

}  // namespace
}  // namespace kuvane
