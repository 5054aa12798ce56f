#include "ui/cipher_dlg.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

#include "cipher/pin_validation.h"

namespace kuvane::ui {

CCipherDlg::CCipherDlg(Host& host, const CipherDialogValues& values, QWidget* parent)
    : ValuesDialog(values, parent, {"ﾌｧｲﾙの暗号化･復元", kFaceSystem, 10, 64, 36, 152, 68}),
      host_(host) {
  // Template order, which is the tab order.
  pin_ = AddEdit(120, 71, 20, 24, 12);
  pin_->setEchoMode(QLineEdit::Password);
  mode_ = NewRadioGroup();
  AddRadio(mode_, 127, "暗号化", 7, 49, 35, 10);
  AddRadio(mode_, 128, "復  元", 50, 49, 33, 10);
  AddGroupBox("group_mode", "変換ﾓｰﾄﾞ", 3, 36, 98, 29);
  // OK is a plain button, yet Enter still means OK, as in every dialog without a default one.
  AddButton(kOk, "OK", 105, 20, 43, 16, false)->setAutoDefault(true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 105, 47, 43, 16, false);
  AddLabel("label_file", "変換ﾌｧｲﾙ:", 6, 6, 39, 8);
  file_ = AddEdit(126, 49, 5, 101, 12);
  file_->setReadOnly(true);
  file_->setFocusPolicy(Qt::ClickFocus);  // no tab stop
  AddLabel("label_pin", "0～9999の数字:", 6, 22, 59, 8);
  pin_->setFocus(Qt::OtherFocusReason);
}

CCipherDlg::~CCipherDlg() {
  // The PIN leaves no trace in the dialog's memory beyond its lifetime.
  values_.m_nPin = 0;
  pin_->clear();
}

bool CCipherDlg::DoDataExchange(bool save) {
  if (!save) {
    pin_->setText(QString::number(values_.m_nPin));
    file_->setText(QString::fromStdString(values_.m_strFile));
    SetRadioIndex(mode_, values_.m_nCipherMode);
    return true;
  }
  const std::string pin_text = pin_->text().toStdString();
  std::uint16_t pin = values_.m_nPin;
  if (std::optional<CipherRefusal> refusal = CheckPinText(pin_text, pin)) {
    ShowCipherRefusal(host_, *refusal);
    FailField(pin_);
    return false;
  }
  const std::string file = file_->text().toStdString();
  if (std::optional<CipherRefusal> refusal = CheckCipherPath(file)) {
    ShowCipherRefusal(host_, *refusal);
    FailField(file_);
    return false;
  }
  values_.m_nPin = pin;
  values_.m_strFile = file;
  values_.m_nCipherMode = RadioIndex(mode_);
  return true;
}

}  // namespace kuvane::ui
