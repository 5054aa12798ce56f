#include "ui/qt_host.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <iostream>
#include <variant>

#include "ui/cipher_dialog.h"
#include "ui/del_list_dialog.h"
#include "ui/host_window.h"
#include "ui/modal.h"
#include "ui/normalisation_dialogs.h"
#include "ui/radio_layouts.h"
#include "ui/report_dialog.h"
#include "ui/utf8_text.h"
#include "workfiles/work_file_claim.h"

namespace kuvane::ui {

namespace {

// "*.LOG" as "*.[Ll][Oo][Gg]".
QString CaseBlindPattern(const QString& pattern) {
  // As a Qt wildcard "*.*" would demand a dot and hide names such as "Makefile".
  if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
  QString result;
  for (QChar c : pattern) {
    // Characters without two cases, such as digits, dots and the wildcards themselves, pass
    // through as they are: "*.7z" becomes "*.7[Zz]".
    if (c.isLetter() && c.toLower() != c.toUpper()) {
      result += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
    } else {
      result += c;
    }
  }
  return result;
}

// Hides the program's work files, which are neither a source to open nor a name to save under.
class HideWorkFiles final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr) return true;
    const QModelIndex index = files->index(row, 0, parent);
    if (files->isDir(index)) return true;
    return !IsWorkFileName(QFile::encodeName(files->fileName(index)).toStdString());
  }
};

}  // namespace

// The filter is a list of description and pattern pairs. "Text|*.txt;*.log||" splits into "Text",
// "*.txt;*.log" and two empty parts; the first pair becomes "Text (*.[Tt][Xx][Tt]
// *.[Ll][Oo][Gg])", and the empty description at index 2 ends the loop.
QStringList ParseFileFilter(std::string_view filter) {
  const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Requiring i + 1 to be in range drops a last description that has no pattern after it.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // the "||" that ends the list
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      patterns << CaseBlindPattern(pattern.trimmed());
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

Reply QtHost::ShowMessage(std::string_view text, std::string_view caption, Buttons buttons,
                          Icon icon) {
  if (silent_) {
    std::cerr << "kuvane: " << caption << ": " << text << '\n';
    if (buttons == Buttons::Ok) return Reply::Ok;
    return buttons == Buttons::YesNoCancel ? Reply::Cancel : Reply::No;
  }
  return ShowMessageBox(window_.DialogOwner(), text, caption, buttons, icon);
}

void QtHost::Beep() {
  ++beeps_;
  QApplication::beep();
}

void QtHost::SetStartDirectory(const std::string& path) {
  // absolutePath() removes the last component, so "/a/b/c.txt" gives "/a/b"; a folder must end in
  // a slash to be taken itself. The file need not exist.
  start_directory_ = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absolutePath();
}

std::optional<FileChoice> QtHost::ChooseFile(std::string_view filter, bool save) {
  if (silent_) return std::nullopt;
  // Qt's dialog keeps the folders it visited in its own settings file; that file belongs beside
  // the profile, with nothing of the program's written elsewhere.
  const QString settings =
      QFile::decodeName(QByteArray::fromStdString(window_.ProfileDirectory().string()));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
  QFileDialog dialog(window_.DialogOwner());
  if (!start_directory_.isEmpty()) dialog.setDirectory(start_directory_);
  // Qt's own dialog speaks the program's language and can be answered by the tests.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setProxyModel(new HideWorkFiles(&dialog));
  const QStringList filters = ParseFileFilter(filter);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  ApplyDialogColours(dialog);
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const QString path = QFileInfo(chosen.front()).absoluteFilePath();
  FileChoice choice;
  choice.path = QFile::encodeName(path).toStdString();
  choice.title = QFile::encodeName(QFileInfo(path).fileName()).toStdString();
  SetStartDirectory(choice.path);
  return choice;
}

std::optional<FileChoice> QtHost::ChooseFileToOpen(std::string_view filter) {
  return ChooseFile(filter, false);
}

std::optional<FileChoice> QtHost::ChooseFileToSave(std::string_view filter) {
  return ChooseFile(filter, true);
}

// Qt stacks override cursors and the progress counts its depth, so waits may nest as long as each
// has its own EndWaitCursor.
void QtHost::BeginWaitCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  progress_.Begin();
}

void QtHost::EndWaitCursor() {
  progress_.End();
  QApplication::restoreOverrideCursor();
}

bool QtHost::ShowPassProgress(std::uint64_t done, std::uint64_t total) {
  const bool go_on = progress_.Show(done, total);
  return go_on && !silent_;
}

void QtHost::SetCaption(std::string_view caption) { window_.SetTitle(FromUtf8(caption)); }

void QtHost::SetStatusPane(int pane, std::string_view text) {
  window_.SetPaneText(pane, FromUtf8(text));
}

void QtHost::RequestRepaint(bool /*erase*/) {
  // The view fills its background before every paint, so each repaint erases.
  window_.RepaintView();
}

namespace {

// Where a dialog opens, and the host that shows its refusals.
struct DialogSite {
  QtHost& host;
  QWidget* parent;
};

// Runs the dialog and, when it ends with OK, hands its values back.
template <typename Values>
bool RunValuesDialog(ValuesDialog<Values>& dialog, Values& values) {
  if (dialog.DoModal() != DialogBase::kOk) return false;
  values = dialog.values();
  return true;
}

// The dialog of each kind, one overload each.
bool Show(const DialogSite& site, DialogOf<DialogKind::Width> d) {
  WidthGroupOptions& v = *d.values;
  return RunRadioDialog(kWidthDialog, {&v.hiragana, &v.katakana, &v.alpha, &v.digit, &v.other},
                        site.parent);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::Symbols> d) {
  SymbolGroupOptions& v = *d.values;
  return RunRadioDialog(kSymbolDialog, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]},
                        site.parent);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::Case> d) {
  return RunRadioDialog(kCaseDialog, {d.values}, site.parent);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::Kana> d) {
  return RunRadioDialog(kKanaDialog, {d.values}, site.parent);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::UnifyCodes>) {
  UnifyCodesDialog dialog(site.parent);
  return dialog.DoModal() == DialogBase::kOk;
}
bool Show(const DialogSite& site, DialogOf<DialogKind::JisX0208> d) {
  return RunRadioDialog(kJisX0208Dialog, {d.values}, site.parent);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::Dashes> d) {
  DashDialog dialog(*d.values, site.parent);
  return RunValuesDialog(dialog, *d.values);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::TabWidth> d) {
  return RunRadioDialog(kTabWidthDialog, {d.values}, site.parent);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::Cipher> d) {
  CipherDialog dialog(site.host, *d.values, site.parent);
  return RunValuesDialog(dialog, *d.values);
}
bool Show(const DialogSite& site, DialogOf<DialogKind::DeletionList> d) {
  DelListDialog dialog(
      *d.values, [&site] { site.host.Beep(); }, site.parent);
  return dialog.DoModal() == DialogBase::kOk;
}

}  // namespace

bool QtHost::RunDialog(const DialogRequest& request) {
  if (silent_) return false;
  const DialogSite site{*this, window_.DialogOwner()};
  return std::visit([&site](auto dialog) { return Show(site, dialog); }, request);
}

void QtHost::ShowReport(std::string_view caption, std::string_view heading,
                        const std::vector<ReportRow>& rows) {
  ReportDialog dialog(caption, heading, rows, window_.DialogOwner());
  RunModal(dialog);
}

}  // namespace kuvane::ui
