#include "ui/modal.h"

#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <utility>

#include "ui/utf8_text.h"

namespace kuvane::ui {

namespace {

constexpr char kReplaceText[] = "置き換える";
constexpr char kCancelText[] = "キャンセル";

// A function-local static is built on first use, so the hook does not depend on the order in which
// files initialise their globals.
ModalHook& Hook() {
  static ModalHook hook;
  return hook;
}

}  // namespace

void SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

int RunModal(QDialog& dialog) {
  if (Hook()) {
    QPointer<QDialog> target(&dialog);
    // exec() blocks, so the call is queued beforehand and the zero timer fires from the dialog's
    // own event loop. Both conditions are tested again then, because the dialog may be gone or the
    // hook cleared by that time.
    QTimer::singleShot(0, &dialog, [target] {
      if (target && Hook()) Hook()(*target);
    });
  }
  return dialog.exec();
}

void ApplyDialogColours(QWidget& dialog) {
  QPalette palette = dialog.palette();
  const QColor grey(192, 192, 192);
  palette.setColor(QPalette::Window, grey);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  dialog.setPalette(palette);
  dialog.setAutoFillBackground(true);
}

Reply ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                     Buttons buttons, Icon icon) {
  QMessageBox box(owner);
  box.setWindowTitle(FromUtf8(caption));
  box.setText(FromUtf8(text));
  box.setTextFormat(Qt::PlainText);
  switch (icon) {
    case Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case Icon::Stop:
      box.setIcon(QMessageBox::Critical);
      break;
    case Icon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
  }
  QPushButton* replace = nullptr;
  if (buttons == Buttons::ReplaceCancel) {
    // Writing over a file is never the default: Enter and Escape both keep it.
    replace = box.addButton(QString::fromUtf8(kReplaceText), QMessageBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replace"));
    QPushButton* cancel = box.addButton(QString::fromUtf8(kCancelText), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
  } else if (buttons == Buttons::YesNoCancel) {
    // Escape and the window's close button mean Cancel.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (buttons != Buttons::Ok) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
  }
  ApplyDialogColours(box);
  RunModal(box);
  QAbstractButton* pressed = box.clickedButton();
  if (buttons == Buttons::Ok) return Reply::Ok;
  if (buttons == Buttons::ReplaceCancel)
    return pressed != nullptr && pressed == replace ? Reply::Replace : Reply::Cancel;
  if (pressed == box.button(QMessageBox::Yes)) return Reply::Yes;
  if (buttons == Buttons::YesNoCancel && pressed != box.button(QMessageBox::No))
    return Reply::Cancel;
  return Reply::No;
}

}  // namespace kuvane::ui
