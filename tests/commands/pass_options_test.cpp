// A pass's dialog that is cancelled: each of the four character-conversion commands keeps its
// stored choices and converts nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "passes/conversion_command_fixture.h"

namespace kuvane {
namespace {

using testing::ConvertCommands;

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
