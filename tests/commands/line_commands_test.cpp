#include "commands/line_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scripted_host.h"

namespace kuvane {
namespace {

using testing::ScriptedHost;

// The dialog's buttons and their widths are the dialog's own (see the dialog tests); the command
// hands it the stored width and keeps what it ends with.
struct TabWidthCase {
  const char* name;
  std::int16_t stored;
  std::optional<std::int16_t> chosen;  // the width it ends with on OK; nullopt: cancelled
  std::int16_t result;
};

class TabWidthCommand : public ::testing::TestWithParam<TabWidthCase> {};

TEST_P(TabWidthCommand, HandsTheDialogTheStoredWidthAndAlwaysRepaints) {
  const TabWidthCase& c = GetParam();
  ScriptedHost host;
  ConversionSettings settings;
  settings.TabWidth = c.stored;
  std::int16_t shown = -2;
  host.tab_width_dialogs.push_back([&](std::int16_t& width) {
    shown = width;
    if (!c.chosen) {
      width = 6;  // touched, then cancelled
      return false;
    }
    width = *c.chosen;
    return true;
  });

  OnTabWidth(host, settings);

  EXPECT_EQ(shown, c.stored);
  EXPECT_EQ(settings.TabWidth, c.result);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"dialog-tab-width", "repaint+erase"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabWidthCommand,
    ::testing::Values(TabWidthCase{"TwoToTen", 2, 10, 10}, TabWidthCase{"ThreeKept", 3, 3, 3},
                      TabWidthCase{"CancelKeepsTheWidth", 10, std::nullopt, 10},
                      TabWidthCase{"CancelKeepsAnUnlistedWidth", 3, std::nullopt, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kuvane
