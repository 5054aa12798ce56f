#pragma once

// The dialogs of the three normalising commands: one code for each vendor character, vendor
// characters to JIS X 0208 text, and the long-vowel mark and hyphen rules. Each edits its
// settings as stored and keeps them only on 実行.

#include <array>
#include <cstdint>
#include <variant>

#include "app/settings.h"
#include "ui/dialog_base.h"

namespace kuvane::ui {

// Says what the unification does; there is nothing to choose.
class CUnifyCodesDlg : public ValuesDialog<std::monostate> {  // "機種依存文字の統一"
  Q_OBJECT
 public:
  explicit CUnifyCodesDlg(QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;
};

// The width of the letters and digits the conversion writes: 0 half, 1 full. A stored value
// other than 0 shows, and runs, as full width.
class CJisX0208Dlg : public ValuesDialog<std::int16_t> {  // "JIS第一・第二水準へ"
  Q_OBJECT
 public:
  explicit CJisX0208Dlg(std::int16_t width, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QButtonGroup* group_ = nullptr;
};

// One check box for each rule; a stored value other than 0 shows as checked, and a checked box
// stores 1.
class CDashDlg : public ValuesDialog<DashOptions> {  // "長音・ハイフンの統一"
  Q_OBJECT
 public:
  explicit CDashDlg(const DashOptions& options, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  std::array<QCheckBox*, 3> boxes_{};
};

}  // namespace kuvane::ui
