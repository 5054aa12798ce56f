#pragma once

// The registered commands run as the window's dispatch runs them, for tests without a window.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "commands/command_registry.h"
#include "scripted_host.h"

namespace kuvane::testing {

// The window's own controls, which no command under test should reach.
struct NoWindow : WindowControls {
  void Close() override { ADD_FAILURE() << "a command closed the window"; }
  void ToggleToolBar() override { ADD_FAILURE() << "a command toggled the toolbar"; }
  void ToggleStatusBar() override { ADD_FAILURE() << "a command toggled the status bar"; }
  void ShowAbout() override { ADD_FAILURE() << "a command showed the About box"; }
  std::int64_t LinesPerPage() const override { return 0; }
  void CopySelection() override { ADD_FAILURE() << "a command copied"; }
  void Find(FindStep) override { ADD_FAILURE() << "a command searched"; }
  void GoToRow() override { ADD_FAILURE() << "a command went to a row"; }
  void OpenRecentFile(int) override { ADD_FAILURE() << "a command opened a recent file"; }
};

// A window's state with its profile, its commands run as the menu runs them; the dialogs are
// answered by the scripted host.
struct TestWindow : NoWindow {
  ScriptedHost host;
  WorkFileSet files;
  ConversionSettings settings;
  PrivateProfile profile;
  std::vector<PassRequest> applied;
  explicit TestWindow(const std::filesystem::path& ini) : profile(ini) {
    LoadSettings(profile, settings);
  }
  void Run(int id) {
    const CommandInfo* command = FindCommand(id);
    ASSERT_NE(command, nullptr) << id;
    CommandContext context{host, files, settings, profile, *this, applied};
    Execute(*command, context);
  }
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
