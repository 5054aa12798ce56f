// The width command on a real working copy.

#include <gtest/gtest.h>

#include <string>

#include "conversion_command_fixture.h"

namespace kuvane {
namespace {

using testing::ConvertCommands;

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

}  // namespace
}  // namespace kuvane
