// The letter case command on a real working copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "conversion_command_fixture.h"

namespace kuvane {
namespace {

using testing::ConvertCommands;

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

}  // namespace
}  // namespace kuvane
