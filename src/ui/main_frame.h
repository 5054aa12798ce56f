#pragma once

// The main window: menu, toolbar, status bar and the one view, the commands of the registry
// with their enabling and checking, the window placement and the shut-down.

#include <QMainWindow>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "commands/command_registry.h"
#include "platform/profile.h"
#include "ui/kuvane_doc.h"
#include "ui/qt_host.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace kuvane::ui {

class CKuvaneView;

// The document template's name; the window's title is the application title.
inline constexpr const char kDocumentName[] = "Kuvane";

// The caption after the new-document command: the caption up to its first hyphen (a blank just
// before it dropped too; the whole caption without one), then " - " and the document name.
std::string RetitledCaption(std::string_view caption);

class CMainFrame : public QMainWindow, private WindowControls {
  Q_OBJECT

 public:
  // Reads the window placement from `profile` and builds the window; it is not shown yet.
  CMainFrame(PrivateProfile& profile, const FrameworkSettings& framework);
  ~CMainFrame() override;

  CKuvaneView* view() const { return view_; }
  QtHost& host() { return host_; }
  QAction* Action(int id) const;
  QToolBar* toolBar() const { return toolbar_; }
  QString PaneText(int pane) const;
  void SetPaneText(int pane, const QString& text);

  // Applies the enabling and check rules to every command.
  void UpdateCommands();
  // Runs command `id` as the menu, toolbar and keys do; a disabled command does nothing.
  void Dispatch(int id);

 private:
  void Close() override;
  void ToggleToolBar() override;
  void ToggleStatusBar() override;
  void ShowAbout() override;
  std::int64_t LinesPerPage() const override;
  void ShowAppliedPasses() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreateAccelerators();
  void ScheduleIdleUpdate();
  void OnFileNew();

  PrivateProfile& profile_;
  FrameworkSettings framework_;
  WindowRect placement_;
  QtHost host_;
  CKuvaneDoc document_;
  CKuvaneView* view_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  std::array<QLabel*, 3> panes_{};
  std::map<int, QAction*> actions_;
  std::vector<PassRequest> applied_;  // the passes since Open
  std::map<QMenu*, std::map<QString, QAction*>> kana_keys_;
  bool placed_ = false;
  bool destroyed_ = false;
  bool idle_update_pending_ = false;
};

}  // namespace kuvane::ui
