#pragma once

#include "app/host.h"
#include "ui/dialog_base.h"

namespace kuvane::ui {

// "ﾌｧｲﾙの暗号化･復元". The PIN is a secret: its box shows password echo and its value
// is never logged or stored.
class CipherDialog : public ValuesDialog<CipherDialogValues> {
  Q_OBJECT
 public:
  // `host` shows why a PIN is refused.
  CipherDialog(Host& host, const CipherDialogValues& values, QWidget* parent);
  ~CipherDialog() override;

 protected:
  void LoadValues() override;
  bool StoreValues() override;

 private:
  Host& host_;
  QLineEdit* pin_ = nullptr;
  QLineEdit* confirm_ = nullptr;
  QLineEdit* file_ = nullptr;
  QButtonGroup* mode_ = nullptr;
};

}  // namespace kuvane::ui
