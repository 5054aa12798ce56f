#include "ui/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/command.h"
#include "app/texts.h"
#include "commands/command_registry.h"
#include "commands/recipe.h"
#include "ui/about_dlg.h"
#include "ui/applied_dlg.h"
#include "ui/command_table.h"
#include "ui/kuvane_view.h"
#include "ui/menu_caption.h"
#include "ui/modal.h"
#include "ui/toolbar_images.h"

namespace kuvane::ui {

namespace {

// A status pane a quarter of the screen wide that still gives way when the window is narrower,
// so the status bar never makes the window wider than its stored size.
class LinePane : public QLabel {
 public:
  LinePane(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override {
    const QScreen* screen = this->screen();
    const int width = screen != nullptr ? screen->geometry().width() / 4 : 160;
    return {width, QLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
};

constexpr const char kIdleText[] = "ﾚﾃﾞｨ";

}  // namespace

std::string RetitledCaption(std::string_view caption) {
  std::string_view kept = caption;
  const std::size_t hyphen = caption.find('-');
  if (hyphen != std::string_view::npos) {
    kept = caption.substr(0, hyphen);
    if (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  }
  return std::string(kept) + " - " + kDocumentName;
}

CMainFrame::CMainFrame(PrivateProfile& profile, const FrameworkSettings& framework)
    : profile_(profile), framework_(framework), placement_(LoadWindowRect(profile)), host_(*this) {
  setObjectName(QStringLiteral("mainframe"));
  setWindowIcon(ProgramIcon());
  // The placement is taken as stored: no minimum size and no check that it lies on the screen.
  move(placement_.left, placement_.top);
  resize(placement_.right - placement_.left, placement_.bottom - placement_.top);

  view_ = new CKuvaneView(host_, profile_, this);
  setCentralWidget(view_);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  CreateAccelerators();
  setContextMenuPolicy(Qt::NoContextMenu);

  document_.OnNewDocument();
  setWindowTitle(QString::fromUtf8(texts::kAppTitle) + QStringLiteral(" - ") +
                 QString::fromUtf8(kDocumentName));
  view_->setFocus(Qt::OtherFocusReason);
  UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::Action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

QString CMainFrame::PaneText(int pane) const {
  if (pane < 0 || pane >= static_cast<int>(panes_.size())) return {};
  return panes_[static_cast<std::size_t>(pane)]->text();
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
  if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
  panes_[static_cast<std::size_t>(pane)]->setText(text);
}

void CMainFrame::CreateActions() {
  for (const CommandInfo& info : Commands()) {
    auto* action = new QAction(this);
    action->setObjectName(QString::number(info.id));
    action->setStatusTip(QString::fromUtf8(info.prompt));
    action->setCheckable(info.check != CheckRule::None);
    const int id = info.id;
    connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
    actions_[id] = action;
  }
  // Both display actions keep their check mark under the command table alone.
  for (int id : {ID_VIEW_CONVERTED, ID_VIEW_SOURCE}) actions_[id]->setCheckable(true);
}

void CMainFrame::CreateMenus() {
  for (const MenuPopup& popup : Menus()) {
    const MenuCaption title = ParseMenuCaption(popup.caption);
    QMenu* menu = menuBar()->addMenu(title.text);
    menu->setObjectName(title.text);
    menu->installEventFilter(this);
    if (!title.kana.isEmpty()) kana_keys_[nullptr][title.kana] = menu->menuAction();
    for (const MenuItem& item : popup.items) {
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = Action(item.id);
      const MenuCaption caption = ParseMenuCaption(item.caption);
      action->setText(caption.text);
      if (!caption.shortcut.isEmpty())
        action->setShortcut(QKeySequence(caption.shortcut, QKeySequence::PortableText));
      if (!caption.kana.isEmpty()) kana_keys_[menu][caption.kana] = action;
      menu->addAction(action);
    }
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
  }
  menuBar()->installEventFilter(this);
}

void CMainFrame::CreateToolBar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QString::number(ID_VIEW_TOOLBAR));
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
  addToolBar(Qt::TopToolBarArea, toolbar_);
  for (int id : ToolbarEntries()) {
    if (id == 0) {
      toolbar_->addSeparator();
      continue;
    }
    QAction* action = Action(id);
    action->setIcon(ToolbarIcon(id));
    toolbar_->addAction(action);
  }
  // The bar's own visibility drives the check mark of its toggle.
  connect(toolbar_, &QToolBar::visibilityChanged, this, [this] { ScheduleIdleUpdate(); });
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(ID_VIEW_STATUS_BAR));
  auto* prompt = new QLabel(QString::fromUtf8(kIdleText), bar);
  prompt->setObjectName(QStringLiteral("pane0"));
  prompt->setMinimumWidth(0);
  prompt->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(prompt, 1);
  panes_[0] = prompt;
  for (int pane = 1; pane <= 2; ++pane) {
    auto* label = new LinePane(QStringLiteral("pane%1").arg(pane), bar);
    bar->addPermanentWidget(label);
    panes_[static_cast<std::size_t>(pane)] = label;
  }
  SetPaneText(1, QStringLiteral("Bottom Line=0"));
  SetPaneText(2, QStringLiteral("Top Line=0"));
}

void CMainFrame::CreateAccelerators() {
  for (const Accelerator& accelerator : Accelerators()) {
    const QKeySequence keys(QString::fromLatin1(accelerator.keys), QKeySequence::PortableText);
    if (QAction* action = Action(accelerator.id)) {
      // A command of the menu: its own action carries the key, so disabling it disables the key.
      if (!action->shortcuts().contains(keys)) {
        QList<QKeySequence> all = action->shortcuts();
        all << keys;
        action->setShortcuts(all);
      }
      continue;
    }
    auto* key = new QAction(this);
    key->setObjectName(QStringLiteral("key%1").arg(accelerator.id));
    key->setShortcut(keys);
    key->setShortcutContext(Qt::WindowShortcut);
    addAction(key);
    if (accelerator.id == ID_FILE_NEW)
      connect(key, &QAction::triggered, this, &CMainFrame::OnFileNew);
    // The edit and pane keys have no handler: they are taken and do nothing.
  }
}

void CMainFrame::OnFileNew() {
  if (!document_.OnNewDocument()) return;
  setWindowTitle(QString::fromStdString(RetitledCaption(windowTitle().toStdString())));
}

void CMainFrame::UpdateCommands() {
  idle_update_pending_ = false;
  const bool toolbar_shown = toolbar_ != nullptr && toolbar_->isVisibleTo(this);
  const bool status_shown = statusBar()->isVisibleTo(this);
  for (const CommandInfo& info : Commands()) {
    QAction* action = Action(info.id);
    const CommandState state = StateOf(info, view_->files(), toolbar_shown, status_shown);
    action->setEnabled(state.enabled);
    if (action->isCheckable()) action->setChecked(state.checked);
  }
}

void CMainFrame::ScheduleIdleUpdate() {
  if (idle_update_pending_) return;
  idle_update_pending_ = true;
  QTimer::singleShot(0, this, &CMainFrame::UpdateCommands);
}

void CMainFrame::Dispatch(int id) {
  const CommandInfo* info = FindCommand(id);
  if (info == nullptr) return;
  // The rule is asked again here, so no source reaches a command the state has disabled since
  // the last update of the actions.
  if (!StateOf(*info, view_->files(), true, true).enabled) {
    UpdateCommands();
    return;
  }
  // What a pass reported belongs to that pass: the next command starts from the idle text.
  SetPaneText(0, QString::fromUtf8(kIdleText));
  CommandContext context{host_, view_->files(), view_->settings(), profile_, *this, applied_};
  RunCommand(host_, [&] { Execute(*info, context); });
  UpdateCommands();
}

void CMainFrame::Close() { close(); }

void CMainFrame::ToggleToolBar() { toolbar_->setVisible(!toolbar_->isVisibleTo(this)); }

void CMainFrame::ToggleStatusBar() { statusBar()->setVisible(!statusBar()->isVisibleTo(this)); }

void CMainFrame::ShowAbout() {
  CAboutDlg about(this);
  about.DoModal();
}

std::int64_t CMainFrame::LinesPerPage() const { return view_->LinesPerPage(); }

void CMainFrame::ShowAppliedPasses() {
  std::vector<std::string> options;
  for (const PassRequest& pass : applied_)
    options.push_back(FormatPass(pass, ShiftJisToRecipeText));
  const std::vector<PassRequest> passes = applied_;
  CAppliedDlg dialog(
      this, options, BatchCommandLine(passes, view_->files().m_strSourcePath), [this, passes] {
        RunCommand(host_, [&] {
          if (const std::optional<FileChoice> choice = host_.ChooseFileToSave(texts::kRecipeFilter))
            WriteRecipe(choice->path, passes);
        });
      });
  RunModal(dialog);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // The half-width kana access keys: typed while a menu (or the menu bar) is active, the kana
  // chooses its item as the access letter does.
  if (event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    QMenu* menu = qobject_cast<QMenu*>(watched);
    const auto keys = kana_keys_.find(menu);
    if (!text.isEmpty() && keys != kana_keys_.end()) {
      const auto found = keys->second.find(text);
      if (found != keys->second.end() && found->second->isEnabled()) {
        QAction* action = found->second;
        if (menu != nullptr) {
          menu->close();
          action->trigger();
        } else if (action->menu() != nullptr) {
          menuBar()->setActiveAction(action);
        }
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (placed_) return;
  placed_ = true;
  // The stored rectangle is the outer one; once the frame's own size is known, the inner
  // size gives way to it.
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.width() > 0 || frame.height() > 0) {
    resize(placement_.right - placement_.left - frame.width(),
           placement_.bottom - placement_.top - frame.height());
    move(placement_.left, placement_.top);
  }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!destroyed_) {
    destroyed_ = true;
    const QRect outer = frameGeometry();
    view_->OnDestroy(WindowRect{outer.left(), outer.top(), outer.left() + outer.width(),
                                outer.top() + outer.height()});
    try {
      SaveFrameworkSettings(profile_, framework_);
    } catch (const std::exception&) {
      ReportFailure(host_, texts::kInternalError);
    }
  }
  event->accept();
}

}  // namespace kuvane::ui
