#pragma once

// The program's commands, each declared once: its identifier, its status-bar prompt, the rules
// that enable and check it, and its handler. The window builds its actions, its dispatch and its
// enabling from this table; where a command sits in the menus and on the toolbar is the
// window's own layout.

#include <cstdint>
#include <span>

#include "app/host.h"
#include "app/settings.h"
#include "commands/command_ids.h"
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
};

// Everything a handler may use.
struct CommandContext {
  Host& host;
  WorkFileSet& files;
  ConversionSettings& settings;
  PrivateProfile& profile;
  WindowControls& window;
};

enum class EnableRule { Always, Loaded, Converted };
enum class CheckRule { None, ShowConverted, ShowSource, ToolBarShown, StatusBarShown };

struct CommandInfo {
  int id;
  const char* prompt;  // the status-bar prompt
  EnableRule enable;
  CheckRule check;
  // Runs the command; a failure leaves it as an exception for RunCommand to report.
  void (*handler)(CommandContext& context);
};

// Every command of the menu and the toolbar.
std::span<const CommandInfo> Commands();
const CommandInfo* FindCommand(int id);

struct CommandState {
  bool enabled;
  bool checked;
};
// What the enabling and check rules say for `info` in the present state.
CommandState StateOf(const CommandInfo& info, const WorkFileSet& files, bool toolbar_shown,
                     bool status_bar_shown);

}  // namespace kuvane
