#include "ui/cipher_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "cipher/pin_validation.h"
#include "commands/cipher_command.h"

namespace kuvane::ui {

CipherDialog::CipherDialog(Host& host, const CipherDialogValues& values, QWidget* parent)
    : ValuesDialog(values, parent, {"ﾌｧｲﾙの暗号化･復元", kFaceSystem, 10, 64, 36, 152, 84}),
      host_(host) {
  // Template order, which is the tab order.
  pin_ = AddEdit(120, 71, 20, 24, 12);
  pin_->setEchoMode(QLineEdit::Password);
  // Encryption asks the PIN twice: a mistyped PIN would lock the file for good.
  confirm_ = AddEdit(129, 71, 35, 24, 12);
  confirm_->setEchoMode(QLineEdit::Password);
  mode_ = NewRadioGroup();
  AddRadio(mode_, 127, "暗号化", 7, 65, 35, 10);
  AddRadio(mode_, 128, "復  元", 50, 65, 33, 10);
  AddGroupBox("group_mode", "変換ﾓｰﾄﾞ", 3, 52, 98, 29);
  // OK is a plain button, yet Enter in a box still means OK: it comes first of the buttons.
  AddButton(kOk, "OK", 105, 20, 43, 16, false);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 105, 47, 43, 16, false);
  AddLabel("label_file", "変換ﾌｧｲﾙ:", 6, 6, 39, 8);
  file_ = AddEdit(126, 49, 5, 101, 12);
  file_->setReadOnly(true);
  file_->setFocusPolicy(Qt::ClickFocus);  // no tab stop
  AddLabel("label_pin", "0～9999の数字:", 6, 22, 59, 8);
  AddLabel("label_confirm", "入力し直し:", 6, 37, 59, 8);
  // Restoring asks the PIN once.
  connect(mode_, &QButtonGroup::idToggled, this,
          [this](int, bool) { confirm_->setEnabled(RadioIndex(mode_) == kEncryptButton); });
  pin_->setFocus(Qt::OtherFocusReason);
}

CipherDialog::~CipherDialog() {
  // The PIN leaves no trace in the dialog's memory beyond its lifetime.
  values_.pin = 0;
  pin_->clear();
  confirm_->clear();
}

void CipherDialog::LoadValues() {
  pin_->setText(QString::number(values_.pin));
  confirm_->clear();
  // The name as the file system holds it, whatever its length; the box only shows it.
  file_->setText(QFile::decodeName(QByteArray::fromStdString(values_.file)));
  SetRadioIndex(mode_, values_.mode);
  confirm_->setEnabled(RadioIndex(mode_) == kEncryptButton);
}

bool CipherDialog::StoreValues() {
  const std::int16_t mode = RadioIndex(mode_);
  std::uint16_t pin = values_.pin;
  if (std::optional<CipherRefusal> refusal =
          CheckCipherDialog(pin_->text().toStdString(), confirm_->text().toStdString(),
                            CipherModeOfButton(mode), pin)) {
    ShowCipherRefusal(host_, *refusal);
    FailField(refusal->field == CipherField::Pin ? pin_ : confirm_);
    return false;
  }
  values_.pin = pin;
  values_.mode = mode;
  return true;
}

}  // namespace kuvane::ui
