#pragma once

#include "app/host.h"
#include "ui/dialog_base.h"

namespace kuvane::ui {

// Dialog 113 "ﾌｧｲﾙの暗号化･復元". The PIN is a secret: its box shows password echo and its value
// is never logged or stored.
class CCipherDlg : public ValuesDialog<CipherDialogValues> {
  Q_OBJECT
 public:
  // `host` shows the refusals of the data exchange.
  CCipherDlg(Host& host, const CipherDialogValues& values, QWidget* parent);
  ~CCipherDlg() override;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  Host& host_;
  QLineEdit* pin_ = nullptr;
  QLineEdit* confirm_ = nullptr;
  QLineEdit* file_ = nullptr;
  QButtonGroup* mode_ = nullptr;
};

}  // namespace kuvane::ui
