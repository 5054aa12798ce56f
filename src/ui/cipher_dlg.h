#pragma once

#include <cstdint>
#include <string>

#include "app/host.h"
#include "ui/dialog_base.h"

namespace kuvane::ui {

// Dialog 113 "ﾌｧｲﾙの暗号化･復元". The PIN is a secret: its box shows password echo and its value
// is never logged or stored.
class CCipherDlg : public DialogBase {
  Q_OBJECT
 public:
  // `host` shows the refusals of the data exchange.
  CCipherDlg(Host& host, QWidget* parent);
  ~CCipherDlg() override;

  std::uint16_t m_nPin = 0;
  std::string m_strFile;  // UTF-8 path, shown only
  std::int16_t m_nCipherMode = -1;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  Host& host_;
  QLineEdit* pin_ = nullptr;
  QLineEdit* file_ = nullptr;
  QButtonGroup* mode_ = nullptr;
};

}  // namespace kuvane::ui
