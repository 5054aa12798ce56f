#pragma once

// The Host of the window program: message boxes owned by the view, the file dialogs, the wait
// cursor, the caption, the status panes, the view's repaint and the program's dialogs.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "app/host.h"
#include "ui/pass_progress.h"

namespace kuvane::ui {

class HostWindow;

class QtHost final : public Host {
 public:
  explicit QtHost(HostWindow& window) : window_(window), progress_(window) {}

  Reply ShowMessage(std::string_view text, std::string_view caption, Buttons buttons,
                    Icon icon) override;
  void Beep() override;
  std::optional<FileChoice> ChooseFileToOpen(std::string_view filter) override;
  std::optional<FileChoice> ChooseFileToSave(std::string_view filter) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void SetCaption(std::string_view caption) override;
  void SetStatusPane(int pane, std::string_view text) override;
  void RequestRepaint(bool erase) override;
  bool RunDialog(const DialogRequest& request) override;
  void ShowReport(std::string_view caption, std::string_view heading,
                  const std::vector<ReportRow>& rows) override;
  bool ShowPassProgress(std::uint64_t done, std::uint64_t total) override;

  // From now on nothing is shown or asked: a message goes to standard error, a question is
  // answered No (Cancel where it has one), a dialog is cancelled and a running pass stopped.
  // For a shut-down that no one is there to answer.
  void Silence() { silent_ = true; }
  // Whether a command is running (its wait cursor is on). A silenced host stops its pass.
  bool busy() const { return progress_.busy(); }

  // How often the bell has rung; a beep leaves no other trace a caller could see.
  int beeps() const { return beeps_; }

  // The file dialogs start in the directory of `path`, the last file opened or saved.
  void SetStartDirectory(const std::string& path);

 private:
  std::optional<FileChoice> ChooseFile(std::string_view filter, bool save);

  HostWindow& window_;
  PassProgress progress_;
  int beeps_ = 0;
  bool silent_ = false;
  QString start_directory_;
};

// "text|patterns|text|patterns||" as Qt name filters, in order. Each filter keeps its text as
// the name shown; its patterns match without regard to case, as the program's file names were
// always matched, and "*.*" matches every file, a name without a dot too.
QStringList ParseFileFilter(std::string_view filter);

}  // namespace kuvane::ui
