#include "ui/main_frame.h"

#include <unistd.h>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <tuple>
#include <utility>

#include "app/command.h"
#include "app/texts.h"
#include "commands/command_registry.h"
#include "commands/file_commands.h"
#include "commands/recipe.h"
#include "ui/about_dialog.h"
#include "ui/applied_dialog.h"
#include "ui/command_table.h"
#include "ui/kuvane_view.h"
#include "ui/menu_caption.h"
#include "ui/modal.h"
#include "ui/sjis_text.h"
#include "ui/toolbar_images.h"
#include "ui/utf8_text.h"
#include "ui/window_texts.h"
#include "workfiles/viewer_index.h"
#include "workfiles/work_file_claim.h"

namespace kuvane::ui {

namespace {

// A status pane a quarter of the screen wide that still gives way when the window is narrower,
// so the status bar never makes the window wider than its stored size.
class LinePane : public QLabel {
 public:
  // `widest` is the text the pane makes room for; with `fit`, only as wide as its text.
  LinePane(const QString& name, QString widest, bool fit, QWidget* parent)
      : QLabel(parent), widest_(std::move(widest)), fit_(fit) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override {
    // A quarter of the screen, but never more than the longest count needs, so the prompt
    // pane keeps its room on a wide screen.
    const QScreen* screen = this->screen();
    const int quarter = screen != nullptr ? screen->geometry().width() / 4 : 160;
    int needed = fontMetrics().horizontalAdvance(widest_) + 2 * frameWidth() + 8;
    if (fit_)
      needed = std::min(needed, fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 8);
    return {std::min(quarter, needed), QLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 private:
  QString widest_;
  bool fit_;
};

constexpr const char kIdleText[] = "ﾚﾃﾞｨ";

// What tells one content of the view from another: when it changes, a selection or a match of
// the rows before means nothing any more.
auto ContentKey(const WorkFileSet& files) {
  return std::make_tuple(files.loaded, files.source_path, files.current_work, files.show_converted,
                         files.converted_lines, files.source_lines, files.converted);
}

// A path as a file dialog would have returned it: absolute, with its file name as title.
FileChoice ChoiceOf(const std::string& path) {
  FileChoice choice;
  choice.path = path;
  // With the working directory /data, "in/a.txt" becomes "/data/in/a.txt" with the title "a.txt".
  // If getcwd fails, the path stays relative; an empty path stays empty.
  if (!path.empty() && path.front() != '/') {
    std::string directory(4096, '\0');
    if (::getcwd(directory.data(), directory.size()) != nullptr) {
      // The buffer is cut at the terminating null, or the path would be appended after thousands
      // of null bytes.
      directory.resize(std::char_traits<char>::length(directory.c_str()));
      choice.path = directory + (directory.back() == '/' ? "" : "/") + path;
    }
  }
  const std::size_t slash = choice.path.rfind('/');
  choice.title = slash == std::string::npos ? choice.path : choice.path.substr(slash + 1);
  return choice;
}

}  // namespace

// Keeps a stored rectangle as it is if some screen shows enough of it, and otherwise moves it onto
// the screen whose centre is nearest, shrinking it to fit. An empty or inverted rectangle first
// takes the default size but keeps its corner.
WindowRect PlaceOnScreens(const WindowRect& stored, const QList<QRect>& screens) {
  int width = stored.right - stored.left;
  int height = stored.bottom - stored.top;
  if (width <= 0 || height <= 0) {
    const WindowRect fallback;
    width = fallback.right - fallback.left;
    height = fallback.bottom - fallback.top;
  }
  const QRect rect(stored.left, stored.top, width, height);
  // Enough of the window to take hold of it.
  constexpr int kVisible = 48;
  const QRect* nearest = nullptr;
  long long nearest_distance = 0;
  for (const QRect& screen : screens) {
    const QRect shown = screen.intersected(rect);
    // A window smaller than 48 pixels need only show its own width or height. The right and bottom
    // edges are computed as left + width and top + height, because QRect::right() and bottom() are
    // one less.
    if (shown.width() >= std::min(kVisible, width) && shown.height() >= std::min(kVisible, height))
      return {rect.left(), rect.top(), rect.left() + width, rect.top() + height};
    const long long dx = static_cast<long long>(screen.center().x()) - rect.center().x();
    const long long dy = static_cast<long long>(screen.center().y()) - rect.center().y();
    // Squared distances are compared in long long, as far-off stored coordinates could overflow an
    // int. On a tie the earlier screen wins.
    if (nearest == nullptr || dx * dx + dy * dy < nearest_distance) {
      nearest = &screen;
      nearest_distance = dx * dx + dy * dy;
    }
  }
  // With an empty screen list there is nothing to move the window to, so its position is kept.
  if (nearest == nullptr)
    return {rect.left(), rect.top(), rect.left() + width, rect.top() + height};
  // The size must shrink before the clamps below, or their upper bound could fall under the lower
  // one. On a screen from 0 to 1920, a window 800 wide stored at 3000 lands at 1120.
  width = std::min(width, nearest->width());
  height = std::min(height, nearest->height());
  const int left =
      std::clamp(rect.left(), nearest->left(), nearest->left() + nearest->width() - width);
  const int top =
      std::clamp(rect.top(), nearest->top(), nearest->top() + nearest->height() - height);
  return {left, top, left + width, top + height};
}

// Keeps what stands before the first hyphen, less one trailing space, and appends the document
// name: "A - B" becomes "A - " and that name. A caption without a hyphen is kept whole.
std::string RetitledCaption(std::string_view caption) {
  std::string_view kept = caption;
  const std::size_t hyphen = caption.find('-');
  if (hyphen != std::string_view::npos) {
    kept = caption.substr(0, hyphen);
    if (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  }
  return std::string(kept) + " - " + kDocumentName;
}

MainFrame::MainFrame(PrivateProfile& profile, const FrameworkSettings& framework)
    : profile_(profile), framework_(framework), host_(*this) {
  setObjectName(QStringLiteral("mainframe"));
  setWindowIcon(ProgramIcon());
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  placement_ = PlaceOnScreens(LoadWindowRect(profile), screens);
  move(placement_.left, placement_.top);
  resize(placement_.right - placement_.left, placement_.bottom - placement_.top);

  auto* area = new QWidget(this);
  area->setObjectName(QStringLiteral("viewArea"));
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  view_ = new KuvaneView(host_, profile_, area);
  auto* vertical = new QScrollBar(Qt::Vertical, area);
  vertical->setObjectName(QStringLiteral("verticalScrollBar"));
  auto* horizontal = new QScrollBar(Qt::Horizontal, area);
  horizontal->setObjectName(QStringLiteral("horizontalScrollBar"));
  for (QScrollBar* bar : {vertical, horizontal}) bar->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(view_, 0, 0);
  grid->addWidget(vertical, 0, 1);
  grid->addWidget(horizontal, 1, 0);
  view_->SetScrollBars(vertical, horizontal);
  setCentralWidget(area);
  setAcceptDrops(true);
  if (!framework_.recent_files[0].empty()) host_.SetStartDirectory(framework_.recent_files[0]);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  CreateAccelerators();
  setContextMenuPolicy(Qt::NoContextMenu);
  UpdateRecentFiles();

  document_.OnNewDocument();
  setWindowTitle(QString::fromUtf8(texts::kAppTitle) + QStringLiteral(" - ") +
                 QString::fromUtf8(kDocumentName));
  view_->setFocus(Qt::OtherFocusReason);
  UpdateCommands();
}

MainFrame::~MainFrame() = default;

QAction* MainFrame::Action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

QString MainFrame::PaneText(int pane) const {
  if (pane < 0 || pane >= static_cast<int>(panes_.size())) return {};
  return panes_[static_cast<std::size_t>(pane)]->text();
}

QWidget* MainFrame::DialogOwner() const { return view_; }

std::filesystem::path MainFrame::ProfileDirectory() const { return profile_.path().parent_path(); }

void MainFrame::SetTitle(const QString& title) { setWindowTitle(title); }

void MainFrame::RepaintView() { view_->update(); }

void MainFrame::SetPaneText(int pane, const QString& text) {
  if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
  panes_[static_cast<std::size_t>(pane)]->setText(text);
}

void MainFrame::CreateActions() {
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

void MainFrame::CreateMenus() {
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
    connect(menu, &QMenu::aboutToShow, this, &MainFrame::UpdateCommands);
  }
  menuBar()->installEventFilter(this);
}

void MainFrame::CreateToolBar() {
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
    // In a menu an image would stand where the check mark goes: checkable items show the mark.
    if (action->isCheckable()) action->setIconVisibleInMenu(false);
    toolbar_->addAction(action);
  }
  // The bar's own visibility drives the check mark of its toggle.
  connect(toolbar_, &QToolBar::visibilityChanged, this, [this] { ScheduleIdleUpdate(); });
}

void MainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(ID_VIEW_STATUS_BAR));
  auto* prompt = new QLabel(QString::fromUtf8(kIdleText), bar);
  prompt->setObjectName(QStringLiteral("pane0"));
  prompt->setMinimumWidth(0);
  prompt->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(prompt, 1);
  panes_[0] = prompt;
  for (int pane = 1; pane <= 3; ++pane) {
    // The line pane grows with its text, to what a file of a million lines needs, so that the
    // prompt keeps its room in a window of the default width.
    const bool line_pane = pane == 3;
    const QString widest = line_pane ? QString::fromUtf8(KuvaneView::LinePaneText(999999, 1000000))
                                     : QStringLiteral("Bottom Line=0000000000");
    auto* label = new LinePane(QStringLiteral("pane%1").arg(pane), widest, line_pane, bar);
    bar->addPermanentWidget(label);
    panes_[static_cast<std::size_t>(pane)] = label;
  }
  SetPaneText(1, QStringLiteral("Bottom Line=0"));
  SetPaneText(2, QStringLiteral("Top Line=0"));
  SetPaneText(3, QString::fromUtf8(KuvaneView::LinePaneText(0, 0)));
}

void MainFrame::CreateAccelerators() {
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
      connect(key, &QAction::triggered, this, &MainFrame::OnFileNew);
    // The edit and pane keys have no handler: they are taken and do nothing.
  }
}

void MainFrame::OnFileNew() {
  if (!document_.OnNewDocument()) return;
  setWindowTitle(QString::fromStdString(RetitledCaption(windowTitle().toStdString())));
}

void MainFrame::UpdateCommands() {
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

void MainFrame::ScheduleIdleUpdate() {
  if (idle_update_pending_) return;
  idle_update_pending_ = true;
  QTimer::singleShot(0, this, &MainFrame::UpdateCommands);
}

void MainFrame::Dispatch(int id) {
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
  CommandContext context = Context();
  RunWindowCommand([&] { Execute(*info, context); });
  UpdateCommands();
}

void MainFrame::RunWindowCommand(const std::function<void()>& command) {
  WorkFileSet& files = view_->files();
  const auto before = ContentKey(files);
  if (!RunCommand(host_, command)) {
    // The view and the caption show what the failure left, not what was there before.
    if (files.loaded) host_.SetCaption(files.caption);
    view_->update();
  }
  if (ContentKey(files) == before) return;
  view_->ClearSelection();
  last_match_.reset();
  if (files.loaded && std::get<1>(before) != files.source_path) AddRecentFile(files.source_path);
}

CommandContext MainFrame::Context() {
  return CommandContext{host_, view_->files(), view_->settings(), profile_, *this, applied_};
}

void MainFrame::OpenPath(const std::string& path) {
  CommandContext context = Context();
  RunWindowCommand([&] {
    OpenResettingAppliedPasses(context,
                               [&] { OnFileOpenPath(host_, view_->files(), ChoiceOf(path)); });
  });
  UpdateCommands();
}

void MainFrame::OpenRecentFile(int index) {
  if (index < 0 || index >= static_cast<int>(framework_.recent_files.size())) return;
  const std::string path = framework_.recent_files[static_cast<std::size_t>(index)];
  if (!path.empty()) OnFileOpenPath(host_, view_->files(), ChoiceOf(path));
}

void MainFrame::AddRecentFile(const std::string& path) {
  auto& list = framework_.recent_files;
  auto found = std::find(list.begin(), list.end(), path);
  if (found == list.end()) found = list.end() - 1;
  std::rotate(list.begin(), found, found + 1);
  list.front() = path;
  host_.SetStartDirectory(path);
  UpdateRecentFiles();
}

void MainFrame::UpdateRecentFiles() {
  for (std::size_t i = 0; i < framework_.recent_files.size(); ++i) {
    QAction* action = Action(ID_FILE_MRU_FILE1 + static_cast<int>(i));
    const std::string& path = framework_.recent_files[i];
    QString shown = QFile::decodeName(QByteArray::fromStdString(path));
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    action->setVisible(!path.empty());
  }
}

void MainFrame::CopySelection() {
  const QString text = view_->SelectedText();
  if (text.isEmpty()) {
    host_.Beep();
    return;
  }
  QGuiApplication::clipboard()->setText(text);
}

void MainFrame::Find(FindStep step) {
  if (step == FindStep::Ask || find_text_.isEmpty()) {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("find"));
    dialog.setWindowTitle(FromUtf8(window_texts::kFindCaption));
    dialog.setLabelText(FromUtf8(window_texts::kFindLabel));
    dialog.setTextValue(find_text_);
    ApplyDialogColours(dialog);
    if (RunModal(dialog) != QDialog::Accepted || dialog.textValue().isEmpty()) return;
    find_text_ = dialog.textValue();
    last_match_.reset();
    if (step == FindStep::Ask) step = FindStep::Next;
  }
  const std::optional<std::string> needle = QStringToSjis(find_text_);
  if (!needle || needle->find('\n') != std::string::npos) {
    host_.Beep();
    host_.ShowMessage(window_texts::kFindNotShiftJis, window_texts::kFindCaption, Buttons::Ok,
                      Icon::Exclamation);
    return;
  }
  WorkFileSet& files = view_->files();
  const FileToRead shown =
      FileToReadOf(files, files.show_converted ? files.current_work : files.source_path);
  const TextPosition top{files.ShownTopLine(), 0};
  std::optional<TextPosition> found;
  {
    WaitCursor wait(host_);
    if (step == FindStep::Next) {
      const TextPosition from =
          last_match_ ? TextPosition{last_match_->row, last_match_->offset + 1} : top;
      found = FindNext(shown, *needle, from);
    } else {
      found = FindPrevious(shown, *needle, last_match_ ? *last_match_ : top);
    }
  }
  if (!found) {
    host_.Beep();
    const std::string text =
        QString::fromUtf8(window_texts::kFindNotFound).arg(find_text_).toStdString();
    host_.ShowMessage(text, window_texts::kFindCaption, Buttons::Ok, Icon::None);
    return;
  }
  last_match_ = found;
  view_->ShowRow(found->row);
}

void MainFrame::GoToRow() {
  // Lines of the file, counted from 1 as editors count them; a long line is several rows.
  WorkFileSet& files = view_->files();
  const FileToRead path =
      FileToReadOf(files, files.show_converted ? files.current_work : files.source_path);
  std::int64_t top = 0;
  std::int64_t lines = 0;
  {
    WaitCursor wait(host_);
    top = LineOfChunk(path, files.ShownTopLine());
    lines = view_->LineCountShown();
  }
  const std::int64_t last = std::max<std::int64_t>(lines, 1);
  QInputDialog dialog(this);
  dialog.setObjectName(QStringLiteral("goto"));
  dialog.setWindowTitle(FromUtf8(window_texts::kGoToCaption));
  dialog.setLabelText(QString::fromUtf8(window_texts::kGoToLabel).arg(last));
  dialog.setTextValue(QString::number(std::min(top + 1, last)));
  ApplyDialogColours(dialog);
  if (RunModal(dialog) != QDialog::Accepted) return;
  bool number = false;
  const qlonglong line = dialog.textValue().trimmed().toLongLong(&number);
  if (!number || line < 1 || line > last) {
    host_.Beep();
    const std::string text = QString::fromUtf8(window_texts::kGoToRange).arg(last).toStdString();
    host_.ShowMessage(text, window_texts::kGoToCaption, Buttons::Ok, Icon::Exclamation);
    return;
  }
  std::int64_t row = 0;
  {
    WaitCursor wait(host_);
    row = ChunkOfLine(path, line - 1);
  }
  view_->ShowRowAtTop(row);
}

CloseAnswer MainFrame::AskToSave() {
  QMessageBox box(view_);
  box.setWindowTitle(FromUtf8(window_texts::kSaveOnCloseCaption));
  box.setText(FromUtf8(window_texts::kSaveOnClose));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(QMessageBox::NoIcon);
  QPushButton* save = box.addButton(FromUtf8(window_texts::kSave), QMessageBox::AcceptRole);
  save->setObjectName(QStringLiteral("save"));
  QPushButton* discard =
      box.addButton(FromUtf8(window_texts::kDontSave), QMessageBox::DestructiveRole);
  discard->setObjectName(QStringLiteral("discard"));
  QPushButton* cancel = box.addButton(FromUtf8(window_texts::kCancel), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancel"));
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  ApplyDialogColours(box);
  RunModal(box);
  if (box.clickedButton() == save) return CloseAnswer::Save;
  if (box.clickedButton() == discard) return CloseAnswer::Discard;
  return CloseAnswer::Cancel;
}

void MainFrame::WarnIfProfileUnreadable() {
  if (profile_warned_ || !profile_.ExistsUnreadable()) return;
  profile_warned_ = true;
  keep_profile_ = true;
  const std::string text =
      QString::fromUtf8(window_texts::kProfileUnreadable)
          .arg(QFile::decodeName(QByteArray::fromStdString(profile_.path().string())))
          .toStdString();
  host_.ShowMessage(text, texts::kAppTitle, Buttons::Ok, Icon::Exclamation);
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const std::string path = QFile::encodeName(urls.front().toLocalFile()).toStdString();
  // Opened once the drop is over, so that its questions do not hold up the file manager.
  QTimer::singleShot(0, this, [this, path] { OpenPath(path); });
}

void MainFrame::Close() { close(); }

void MainFrame::ToggleToolBar() { toolbar_->setVisible(!toolbar_->isVisibleTo(this)); }

void MainFrame::ToggleStatusBar() { statusBar()->setVisible(!statusBar()->isVisibleTo(this)); }

void MainFrame::ShowAbout() {
  AboutDialog about(this);
  about.DoModal();
}

std::int64_t MainFrame::LinesPerPage() const { return view_->LinesPerPage(); }

void MainFrame::ShowAppliedPasses() {
  std::vector<std::string> options;
  for (const PassRequest& pass : applied_)
    options.push_back(FormatPass(pass, ShiftJisToRecipeText));
  const std::vector<PassRequest> passes = applied_;
  AppliedDialog dialog(
      this, options, BatchCommandLine(passes, view_->files().source_path), [this, passes] {
        RunCommand(host_, [&] {
          if (const std::optional<FileChoice> choice = host_.ChooseFileToSave(texts::kRecipeFilter))
            WriteRecipe(choice->path, passes);
        });
      });
  RunModal(dialog);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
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

void MainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (placed_) return;
  placed_ = true;
  QTimer::singleShot(0, this, &MainFrame::WarnIfProfileUnreadable);
  // The stored rectangle is the outer one; once the frame's own size is known, the inner
  // size gives way to it.
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.width() > 0 || frame.height() > 0) {
    resize(placement_.right - placement_.left - frame.width(),
           placement_.bottom - placement_.top - frame.height());
    move(placement_.left, placement_.top);
  }
}

void MainFrame::ShutDownQuietly() {
  quiet_ = true;
  host_.Silence();
  // The window closes between commands: a dialog on screen is cancelled, a pass stopped by the
  // silenced host, and the close tried again once the command has ended.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr || host_.busy()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else if (modal != nullptr)
      modal->close();
    QTimer::singleShot(10, this, [this] { ShutDownQuietly(); });
    return;
  }
  close();
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (!destroyed_) {
    WorkFileSet& files = view_->files();
    if (files.converted && !files.saved && !quiet_) {
      switch (AskToSave()) {
        case CloseAnswer::Cancel:
          event->ignore();
          return;
        case CloseAnswer::Save: {
          // A save that fails keeps the window, and the work, open.
          bool saved = false;
          if (!RunCommand(host_, [&] { saved = SaveOverSource(host_, files); }) || !saved) {
            event->ignore();
            return;
          }
          break;
        }
        case CloseAnswer::Discard:
          break;
      }
    }
    destroyed_ = true;
    const QRect outer = frameGeometry();
    view_->OnDestroy(WindowRect{outer.left(), outer.top(), outer.left() + outer.width(),
                                outer.top() + outer.height()},
                     keep_profile_);
    if (!keep_profile_) {
      try {
        SaveFrameworkSettings(profile_, framework_);
      } catch (const std::exception&) {
        ReportFailure(host_, texts::kInternalError);
      }
    }
  }
  event->accept();
}

}  // namespace kuvane::ui
