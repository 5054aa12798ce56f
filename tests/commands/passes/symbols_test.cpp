// The symbol command on a real working copy.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "conversion_command_fixture.h"

namespace kuvane {
namespace {

using testing::ConvertCommands;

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

}  // namespace
}  // namespace kuvane
