#include "ui/radio_dialog.h"

#include <QGroupBox>

namespace kuvane::ui {

RadioDialog::RadioDialog(const RadioDialogLayout& layout, std::vector<std::int16_t> values,
                         QWidget* parent)
    : DialogBase(parent, layout.frame), layout_(layout), values_(std::move(values)) {
  Q_ASSERT(values_.size() == layout.groups.size());
  // Creation order is the tab order.
  if (layout.text != nullptr) {
    const ControlRect& r = layout.text_rect;
    AddText("text", layout.text, r.x, r.y, r.width, r.height);
  }
  if (layout.buttons_first) AddButtons();
  AddGroups();
  if (!layout.buttons_first) AddButtons();
}

void RadioDialog::AddGroups() {
  for (const RadioGroupSpec& group : layout_.groups) {
    const ControlRect& box = group.box;
    AddGroupBox(group.box_name, group.caption, box.x, box.y, box.width, box.height);
    if (group.label_name != nullptr) {
      const ControlRect& r = group.label;
      AddLabel(group.label_name, group.label_text, r.x, r.y, r.width, r.height);
    }
    QButtonGroup* buttons = NewRadioGroup();
    for (const RadioSpec& radio : group.radios)
      AddRadio(buttons, radio.id, radio.text, radio.rect.x, radio.rect.y, radio.rect.width,
               radio.rect.height);
    groups_.push_back(buttons);
  }
}

void RadioDialog::AddButtons() {
  const ControlRect& ok = layout_.ok.rect;
  AddButton(kOk, layout_.ok.text, ok.x, ok.y, ok.width, ok.height, true);
  const ControlRect& cancel = layout_.cancel.rect;
  AddButton(kCancel, layout_.cancel.text, cancel.x, cancel.y, cancel.width, cancel.height, false);
}

void RadioDialog::LoadValues() {
  for (std::size_t g = 0; g < groups_.size(); ++g)
    SetRadioIndex(groups_[g],
                  static_cast<std::int16_t>(layout_.groups[g].binding.button_of(values_[g])));
}

bool RadioDialog::StoreValues() {
  for (std::size_t g = 0; g < groups_.size(); ++g)
    values_[g] = layout_.groups[g].binding.value_of(RadioIndex(groups_[g]), values_[g]);
  return true;
}

bool RunRadioDialog(const RadioDialogLayout& layout, std::initializer_list<std::int16_t*> fields,
                    QWidget* parent) {
  std::vector<std::int16_t> values;
  for (const std::int16_t* field : fields) values.push_back(*field);
  RadioDialog dialog(layout, std::move(values), parent);
  if (dialog.DoModal() != DialogBase::kOk) return false;
  auto value = dialog.values().begin();
  for (std::int16_t* field : fields) *field = *value++;
  return true;
}

}  // namespace kuvane::ui
