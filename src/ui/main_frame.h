#pragma once

// The main window: menu, toolbar, status bar and the one view, the commands of the registry
// with their enabling and checking, the window placement and the shut-down.

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "commands/command_registry.h"
#include "platform/profile.h"
#include "ui/host_window.h"
#include "ui/kuvane_doc.h"
#include "ui/qt_host.h"
#include "workfiles/text_search.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace kuvane::ui {

class KuvaneView;

// The document template's name; the window's title is the application title.
inline constexpr const char kDocumentName[] = "Kuvane";

// The caption after the new-document command: the caption up to its first hyphen (a blank just
// before it dropped too; the whole caption without one), then " - " and the document name.
std::string RetitledCaption(std::string_view caption);

// The stored placement as the window opens with it: a rectangle that shows too little on every
// screen is moved onto the nearest one (and made to fit it), and one without a size is given
// the default size.
WindowRect PlaceOnScreens(const WindowRect& stored, const QList<QRect>& screens);

// The answers of the question asked when the window closes with unsaved work.
enum class CloseAnswer { Save, Discard, Cancel };

class MainFrame : public QMainWindow, public HostWindow, private WindowControls {
  Q_OBJECT

 public:
  // Reads the window placement from `profile` and builds the window; it is not shown yet.
  MainFrame(PrivateProfile& profile, const FrameworkSettings& framework);
  ~MainFrame() override;

  KuvaneView* view() const { return view_; }
  QtHost& host() { return host_; }
  // Closes the window as a close does, but asks nothing and shows nothing: for a signal that
  // ends the program with no one there to answer. Unsaved work is given up; a dialog open now
  // is cancelled and the close follows once the command that showed it has ended.
  void ShutDownQuietly();
  QAction* Action(int id) const;
  QToolBar* toolBar() const { return toolbar_; }
  QString PaneText(int pane) const override;
  void SetPaneText(int pane, const QString& text) override;
  QWidget* DialogOwner() const override;
  std::filesystem::path ProfileDirectory() const override;
  void SetTitle(const QString& title) override;
  void RepaintView() override;

  // Applies the enabling and check rules to every command.
  void UpdateCommands();
  // Runs command `id` as the menu, toolbar and keys do; a disabled command does nothing.
  void Dispatch(int id);

  // Opens `path` as Open does, its question about unsaved work included: the command line, a
  // dropped file and the recent files come here.
  void OpenPath(const std::string& path);
  const FrameworkSettings& framework() const { return framework_; }
  const PrivateProfile& profile() const { return profile_; }
  // Tells once that the profile exists and cannot be read; it is then never written.
  void WarnIfProfileUnreadable();

 private:
  void Close() override;
  void ToggleToolBar() override;
  void ToggleStatusBar() override;
  void ShowAbout() override;
  std::int64_t LinesPerPage() const override;
  void ShowAppliedPasses() override;
  void CopySelection() override;
  void Find(FindStep step) override;
  void GoToRow() override;
  void OpenRecentFile(int index) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreateAccelerators();
  void ScheduleIdleUpdate();
  void OnFileNew();
  // Runs `command` as a command of the window, reporting a failure, then brings the view, the
  // caption and the recent files up to the state it left.
  void RunWindowCommand(const std::function<void()>& command);
  void AddRecentFile(const std::string& path);
  void UpdateRecentFiles();
  CloseAnswer AskToSave();

  PrivateProfile& profile_;
  FrameworkSettings framework_;
  WindowRect placement_;
  QtHost host_;
  KuvaneDoc document_;
  KuvaneView* view_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  std::array<QLabel*, 4> panes_{};
  std::map<int, QAction*> actions_;
  std::vector<PassRequest> applied_;  // the passes since Open
  // What a command of the registry runs against: this window's state.
  CommandContext Context();
  std::map<QMenu*, std::map<QString, QAction*>> kana_keys_;
  bool placed_ = false;
  bool destroyed_ = false;
  bool quiet_ = false;  // closing for a signal: nothing is asked
  bool idle_update_pending_ = false;
  bool keep_profile_ = false;  // it exists and could not be read
  bool profile_warned_ = false;
  QString find_text_;
  std::optional<TextPosition> last_match_;
};

}  // namespace kuvane::ui
