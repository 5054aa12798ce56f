#pragma once

#include <functional>

#include "app/dialog_values.h"
#include "ui/dialog_base.h"

class QListWidget;

namespace kuvane::ui {

// "不要行削除BOX": edits one deletion list through its model, which stores every
// change in the profile at once.
class DelListDialog : public DialogBase {
  Q_OBJECT
 public:
  // `beep` sounds when the entry box refuses a character.
  DelListDialog(DelListDialogModel& model, std::function<void()> beep, QWidget* parent);

  void OnAddEntry();
  void OnRemoveEntry();

 protected:
  void LoadValues() override;
  bool StoreValues() override;
  void OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillList();

  DelListDialogModel& model_;
  QLineEdit* entry_ = nullptr;
  QCheckBox* del_null_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace kuvane::ui
