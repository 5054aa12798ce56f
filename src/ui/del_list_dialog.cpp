#include "ui/del_list_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <optional>
#include <string>

#include "lines/deletion_list.h"
#include "ui/sjis_text.h"

namespace kuvane::ui {

namespace {
std::string EntryBytes(const QLineEdit* edit) {
  // The validator admits only texts that Shift-JIS holds, so the conversion cannot fail here.
  return QStringToSjis(edit->text()).value_or(std::string());
}
std::int16_t CheckValue(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }
}  // namespace

DelListDialog::DelListDialog(DelListDialogModel& model, std::function<void()> beep, QWidget* parent)
    : DialogBase(parent, {"不要行削除BOX", kFaceMincho, 12, 36, 32, 202, 86}), model_(model) {
  // Template order, which is the tab order.
  entry_ = AddEdit(120, 105, 5, 90, 14);
  entry_->setValidator(new SjisByteLimitValidator(static_cast<int>(kMaxEntryBytes), entry_));
  // A character Shift-JIS cannot hold, or one past the limit, is refused with a beep, never
  // dropped in silence.
  // Enter in the entry box adds the text, as the add button does; it never runs the dialog.
  entry_->installEventFilter(this);
  connect(entry_, &QLineEdit::inputRejected, this, [beep = std::move(beep)] {
    if (beep) beep();
  });
  QPushButton* add = AddButton(121, "ﾘｽﾄﾎﾞｯｸｽに追加", 105, 25, 90, 14, false);
  QPushButton* remove = AddButton(123, "ﾘｽﾄﾎﾞｯｸｽから削除", 105, 45, 90, 14, false);
  AddButton(kOk, "実行", 155, 65, 40, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 105, 65, 40, 14, false);
  del_null_ = AddCheckBox(130, "改行だけの行は削除", 6, 67, 85, 10);
  list_ = new QListWidget(this);
  list_->setObjectName(ControlName(119));
  Place(list_, 5, 5, 90, 55);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(add, &QPushButton::clicked, this, &DelListDialog::OnAddEntry);
  connect(remove, &QPushButton::clicked, this, &DelListDialog::OnRemoveEntry);
}

void DelListDialog::LoadValues() {
  entry_->setText(SjisToQString(model_.Entry()));
  del_null_->setChecked(model_.DelNull() != 0);
}

bool DelListDialog::StoreValues() {
  model_.TakeValues(EntryBytes(entry_), CheckValue(del_null_));
  return true;
}

void DelListDialog::OnInitDialog() {
  FillList();
  entry_->setFocus(Qt::OtherFocusReason);
}

bool DelListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnAddEntry();
      return true;
    }
  }
  return DialogBase::eventFilter(watched, event);
}

void DelListDialog::FillList() {
  list_->clear();
  for (const std::string& item : model_.Items()) list_->addItem(SjisToQString(item));
}

void DelListDialog::OnAddEntry() {
  const std::string entry = EntryBytes(entry_);
  const std::int16_t del_null = CheckValue(del_null_);
  entry_->setFocus(Qt::OtherFocusReason);
  if (model_.AddEntry(entry, del_null)) {
    FillList();
    LoadValues();
  }
}

void DelListDialog::OnRemoveEntry() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  const int index = selected.isEmpty() ? -1 : list_->row(selected.front());
  if (model_.RemoveEntry(index)) {
    FillList();
    LoadValues();
  }
}

}  // namespace kuvane::ui
