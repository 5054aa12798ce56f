// The kana command on a real working copy.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "conversion_command_fixture.h"

namespace kuvane {
namespace {

using testing::ConvertCommands;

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

}  // namespace
}  // namespace kuvane
