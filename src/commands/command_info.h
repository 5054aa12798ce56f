#pragma once

// What a command is: its entry in the one table of commands (identifier, prompt, enabling and
// check rules, handler, and for a conversion its question, pass and place in the window), and
// the context every command runs in.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/host.h"
#include "app/settings.h"
#include "commands/command_ids.h"
#include "commands/pass_registry.h"
#include "platform/profile.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

enum class FindStep { Ask, Next, Previous };

// What only the window can do: the commands that change the window itself reach it here.
class WindowControls {
 public:
  virtual ~WindowControls() = default;
  // The view's selected rows to the clipboard.
  virtual void CopySelection() = 0;
  // Asks for a text and finds it, or finds the last text again after or before the last match.
  virtual void Find(FindStep step) = 0;
  // Asks for a row number and shows that row.
  virtual void GoToRow() = 0;
  // Opens entry `index` (from 0) of the recent-file list as Open would.
  virtual void OpenRecentFile(int index) = 0;
  virtual void Close() = 0;
  virtual void ToggleToolBar() = 0;
  virtual void ToggleStatusBar() = 0;
  virtual void ShowAbout() = 0;
  // Whole rows the view shows at once.
  virtual std::int64_t LinesPerPage() const = 0;
  // Shows the passes applied since Open, to be copied as a command line or saved as a recipe.
  // A window without that dialog shows nothing.
  virtual void ShowAppliedPasses() {}
};

// Everything a command may use.
struct CommandContext {
  Host& host;
  WorkFileSet& files;
  ConversionSettings& settings;
  PrivateProfile& profile;
  WindowControls& window;
  // The passes that made the current result out of the source file, in the order they ran: a
  // pass is added once it has completed, and Open starts the list afresh.
  std::vector<PassRequest>& applied;
};

enum class EnableRule { Always, Loaded, Converted };
enum class CheckRule { None, ShowConverted, ShowSource, ToolBarShown, StatusBarShown };

// The window's menus that hold the commands of passes.
enum class PassMenu { None, Convert, Delete };

// Where the window shows the command of a pass: in its menu, in the order of the passes, with a
// separator before it when it starts a group, and on the toolbar among the passes of its menu.
struct MenuEntry {
  PassMenu menu = PassMenu::None;
  // As stored: \x1e before the access letter, \x1f before the kana access key.
  const char* caption = nullptr;
  bool group_start = false;
  bool on_toolbar = false;
};

struct CommandInfo {
  int id = 0;               // 0 for a pass that only kuvane-batch offers
  const char* prompt = "";  // the status-bar prompt
  MenuEntry menu = {};      // for the command of a pass
  EnableRule enable = EnableRule::Loaded;
  CheckRule check = CheckRule::None;
  // A command that runs no pass. A failure leaves it as an exception for RunCommand to report.
  void (*handler)(CommandContext& context) = nullptr;
  // A command that runs a pass: its question, and the request the answer makes; nullopt when
  // the user declined. `self` is the command's own entry.
  std::optional<PassRequest> (*ask)(CommandContext& context, const CommandInfo& self) = nullptr;
  PassInfo pass = {};  // option empty for a command without a pass of its own
};

}  // namespace kuvane
