#pragma once

// The registered commands run as the window's dispatch runs them, for tests without a window.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/command_registry.h"

namespace kuvane::testing {

// The window's own controls, which no command under test should reach.
struct NoWindow final : WindowControls {
  void Close() override { ADD_FAILURE() << "a command closed the window"; }
  void ToggleToolBar() override { ADD_FAILURE() << "a command toggled the toolbar"; }
  void ToggleStatusBar() override { ADD_FAILURE() << "a command toggled the status bar"; }
  void ShowAbout() override { ADD_FAILURE() << "a command showed the About box"; }
  std::int64_t LinesPerPage() const override { return 0; }
};

// Runs command `id`; the passes it completes are added to `applied`.
inline void RunWindowCommand(int id, Host& host, WorkFileSet& files, ConversionSettings& settings,
                             PrivateProfile& profile, std::vector<PassRequest>& applied) {
  const CommandInfo* command = FindCommand(id);
  ASSERT_NE(command, nullptr) << id;
  NoWindow window;
  CommandContext context{host, files, settings, profile, window, applied};
  Execute(*command, context);
}

inline void RunWindowCommand(int id, Host& host, WorkFileSet& files, ConversionSettings& settings,
                             PrivateProfile& profile) {
  std::vector<PassRequest> applied;
  RunWindowCommand(id, host, files, settings, profile, applied);
}

}  // namespace kuvane::testing
