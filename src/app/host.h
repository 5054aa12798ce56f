#pragma once

// The program's view of its window system. Every command talks to the user only through a
// Host: the window program implements it with Qt, the tests with scripted answers.
//
// Texts handed to a Host are UTF-8; file contents, deletion-list entries and profile names stay
// Shift-JIS bytes and never pass through here except where a dialog shows them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/dialog_values.h"

namespace kuvane {

// YesNo and YesNoCancel answer Enter with Yes, YesNoDefaultNo with No; Cancel is also Escape.
// ReplaceCancel asks before a file is written over: Enter and Escape both keep the file.
enum class Buttons { Ok, YesNo, YesNoDefaultNo, YesNoCancel, ReplaceCancel };
enum class Icon { None, Stop, Exclamation };
enum class Reply { Ok, Cancel, Yes, No, Replace };

// What a file dialog returns: the full path and the file title (name and extension).
struct FileChoice {
  std::string path;
  std::string title;
};

// One row of a report shown as a table: what is counted or found, and its value.
struct ReportRow {
  std::string item;
  std::string value;

  friend bool operator==(const ReportRow&, const ReportRow&) = default;
};

class Host {
 public:
  virtual ~Host() = default;

  // A message box owned by the view. Returns the button the user pressed.
  virtual Reply ShowMessage(std::string_view text, std::string_view caption, Buttons buttons,
                            Icon icon) = 0;
  // The default system beep.
  virtual void Beep() = 0;

  // The open-file dialog: the chosen file must exist, no read-only check box. `filter` is the
  // "text|patterns|...||" string; the first filter is preselected. Empty on cancel.
  virtual std::optional<FileChoice> ChooseFileToOpen(std::string_view filter) = 0;
  // The save-file dialog with the same filter form; an existing file brings no question, the
  // command asks. Neither dialog lists the program's work files.
  virtual std::optional<FileChoice> ChooseFileToSave(std::string_view filter) = 0;

  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;

  virtual void SetCaption(std::string_view caption) = 0;
  // Status-bar panes: 0 is the prompt pane, 1 and 2 the row panes, 3 the file's line on top.
  virtual void SetStatusPane(int pane, std::string_view text) = 0;
  // Invalidate the whole view; `erase` asks for the background to be erased first.
  virtual void RequestRepaint(bool erase) = 0;

  // Runs the modal dialog `request` names. It opens with the values given preselected (a radio
  // group shows a value outside it with no button checked) and returns true when it ends with
  // OK, having stored the controls' values in them; false on cancel, leaving them as they were.
  // Commands call it through Ask.
  virtual bool RunDialog(const DialogRequest& request) = 0;
  // A modal report under `caption`: `heading` (a file name, say) above a table of `rows`,
  // closed with OK.
  virtual void ShowReport(std::string_view caption, std::string_view heading,
                          const std::vector<ReportRow>& rows) = 0;

  // Long work: told every few dozen milliseconds how many of `total` bytes of input a pass has
  // read, on the thread that runs the command, so the window may show it and keep painting.
  // Returning false stops the pass, which then leaves the last complete result current.
  virtual bool ShowPassProgress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
    return true;
  }
};

// Runs dialog kKind on `values` (see Host::RunDialog): Ask<DialogKind::Case>(host, mode).
template <DialogKind kKind>
bool Ask(Host& host, DialogValues<kKind>& values) {
  return host.RunDialog(DialogOf<kKind>{&values});
}
// A dialog that edits nothing: it runs its command or not.
template <DialogKind kKind>
requires std::is_same_v<DialogValues<kKind>, std::monostate>
bool Ask(Host& host) {
  std::monostate none;
  return host.RunDialog(DialogOf<kKind>{&none});
}

// Shows the wait cursor for the lifetime of the object, so that a failing command removes it too.
class WaitCursor {
 public:
  explicit WaitCursor(Host& host) : host_(host) { host_.BeginWaitCursor(); }
  ~WaitCursor() { host_.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Host& host_;
};

}  // namespace kuvane
