#pragma once

// The dialogs of two normalising commands: one code for each vendor character, and the
// long-vowel mark and hyphen rules. Each edits its settings as stored and keeps them only on 実行.
// The conversion to JIS X 0208 text chooses by radio buttons (ui/radio_layouts.h).

#include <array>
#include <cstdint>

#include "app/settings.h"
#include "ui/dialog_base.h"

namespace kuvane::ui {

// Says what the unification does; there is nothing to choose.
class UnifyCodesDialog : public DialogBase {  // "機種依存文字の統一"
  Q_OBJECT
 public:
  explicit UnifyCodesDialog(QWidget* parent = nullptr);
};

// One check box for each rule; a stored value other than 0 shows as checked, and a checked box
// stores 1.
class DashDialog : public ValuesDialog<DashOptions> {  // "長音・ハイフンの統一"
  Q_OBJECT
 public:
  explicit DashDialog(const DashOptions& options, QWidget* parent = nullptr);

 protected:
  void LoadValues() override;
  bool StoreValues() override;

 private:
  std::array<QCheckBox*, 3> boxes_{};
};

}  // namespace kuvane::ui
