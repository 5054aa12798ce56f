#pragma once

// A dialog of radio groups alone, built from a table: each group edits one value, which its
// binding maps onto a button and back. A radio group shows a value outside it with no button
// checked.

#include <QButtonGroup>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "ui/dialog_base.h"

namespace kuvane::ui {

// A control's place and size in dialog units.
struct ControlRect {
  int x, y, width, height;
};

// How a radio group shows its value and stores the checked button.
struct RadioBinding {
  // The zero-based index of the button that shows `value`, -1 for none.
  int (*button_of)(std::int16_t value);
  // The value of the checked button `index` (-1 for none), given the value the dialog opened
  // with.
  std::int16_t (*value_of)(int index, std::int16_t opened);
};

// The value is the checked button's zero-based index, -1 for none.
inline constexpr RadioBinding kButtonIndex = {
    [](std::int16_t value) { return static_cast<int>(value); },
    [](int index, std::int16_t) { return static_cast<std::int16_t>(index); }};

struct RadioSpec {
  int id;
  const char* text;
  ControlRect rect;
};

// One radio group: the frame around it, an optional label beside its buttons, and its buttons
// in order.
struct RadioGroupSpec {
  const char* box_name;
  const char* caption;
  ControlRect box;
  std::span<const RadioSpec> radios;
  RadioBinding binding = kButtonIndex;
  const char* label_name = nullptr;  // none when null
  const char* label_text = nullptr;
  ControlRect label{};
};

struct ButtonSpec {
  const char* text;
  ControlRect rect;
};

struct RadioDialogLayout {
  DialogTemplate frame;
  std::span<const RadioGroupSpec> groups;
  ButtonSpec ok;  // the default button
  ButtonSpec cancel;
  // The tab order runs over the buttons before the groups.
  bool buttons_first = false;
  // A wrapped text above the groups, none when null.
  const char* text = nullptr;
  ControlRect text_rect{};
};

class RadioDialog : public DialogBase {
  Q_OBJECT
 public:
  // `values` holds one value for each group of `layout`, in order.
  RadioDialog(const RadioDialogLayout& layout, std::vector<std::int16_t> values,
              QWidget* parent = nullptr);

  // The values it opened with, or once it has ended with OK, the controls' values.
  const std::vector<std::int16_t>& values() const { return values_; }

 protected:
  void LoadValues() override;
  bool StoreValues() override;

 private:
  void AddGroups();
  void AddButtons();

  const RadioDialogLayout& layout_;
  std::vector<QButtonGroup*> groups_;
  std::vector<std::int16_t> values_;
};

// Runs the dialog of `layout` on the values `fields` point to, one for each group, and stores
// the chosen values in them on OK.
bool RunRadioDialog(const RadioDialogLayout& layout, std::initializer_list<std::int16_t*> fields,
                    QWidget* parent);

}  // namespace kuvane::ui
