#pragma once

// What the window's Host and the pass progress need of the main window, so that neither depends
// on the window itself.

#include <QString>
#include <filesystem>

class QWidget;

namespace kuvane::ui {

class HostWindow {
 public:
  // The widget that owns the message boxes and dialogs: the view.
  virtual QWidget* DialogOwner() const = 0;
  // Where the profile lives; Qt's file dialog keeps its own settings there.
  virtual std::filesystem::path ProfileDirectory() const = 0;
  virtual void SetTitle(const QString& title) = 0;
  // Status-bar panes: 0 is the prompt pane, 1 and 2 the line panes.
  virtual QString PaneText(int pane) const = 0;
  virtual void SetPaneText(int pane, const QString& text) = 0;
  virtual void RepaintView() = 0;

 protected:
  ~HostWindow() = default;
};

}  // namespace kuvane::ui
