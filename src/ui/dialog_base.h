#pragma once

// The common ground of the program's dialogs: layout in dialog units, controls named by their
// ids, the grey background, and the values going into the controls and back.

#include <QDialog>
#include <QFont>
#include <QRect>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kuvane::ui {

// A dialog is designed in dialog units: a quarter of the font's average character width
// horizontally and an eighth of its character height vertically.
class DialogUnits {
 public:
  DialogUnits(int base_x, int base_y) : base_x_(base_x), base_y_(base_y) {}
  static DialogUnits ForFont(const QFont& font);

  int X(int units) const { return MulDiv(units, base_x_, 4); }
  int Y(int units) const { return MulDiv(units, base_y_, 8); }
  QRect ToPixels(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }
  int base_x() const { return base_x_; }
  int base_y() const { return base_y_; }

 private:
  // Rounded to the nearest pixel, as the dialog layouts were always scaled.
  static int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + (product >= 0 ? denominator : -denominator) / 2) /
                            denominator);
  }
  int base_x_;
  int base_y_;
};

// The dialog fonts' faces as the templates name them. KuvaneApp maps them onto installed fonts.
inline constexpr const char kFaceMincho[] = "ＭＳ 明朝";
inline constexpr const char kFaceGothic[] = "ＭＳ ゴシック";
inline constexpr const char kFaceSystem[] = "system";

// Where and how large a dialog is, in dialog units of its font.
struct DialogTemplate {
  const char* caption;
  const char* face;
  int point_size;
  int x, y, width, height;
};

class DialogBase : public QDialog {
  Q_OBJECT

 public:
  enum Result { kOk = 1, kCancel = 2 };

  // Loads the values into the controls, lets the dialog prepare itself and runs it modally.
  // Returns kOk after the controls' values have been stored, kCancel otherwise.
  int DoModal();

  const DialogUnits& units() const { return units_; }

 protected:
  DialogBase(QWidget* parent, const DialogTemplate& dialog_template);

  // Puts the values into the controls.
  virtual void LoadValues() {}
  // Takes the controls' values into the values; false when a value is refused (the user has
  // then been told, and the failed control has the focus with its text selected).
  virtual bool StoreValues() { return true; }
  // Runs after the values have been loaded into the controls, before the dialog shows.
  virtual void OnInitDialog() {}

  void accept() override;
  void reject() override;

  // Controls, laid out from dialog units. Each gets its id as object name; ids of -1 are given
  // a name of their role instead.
  QPushButton* AddButton(int id, const char* text, int x, int y, int width, int height,
                         bool is_default);
  QRadioButton* AddRadio(QButtonGroup* group, int id, const char* text, int x, int y, int width,
                         int height);
  QGroupBox* AddGroupBox(const char* name, const char* text, int x, int y, int width, int height);
  QLabel* AddLabel(const char* name, const char* text, int x, int y, int width, int height);
  // A label whose text wraps at its width, from its top left.
  QLabel* AddText(const char* name, const char* text, int x, int y, int width, int height);
  QLineEdit* AddEdit(int id, int x, int y, int width, int height);
  QCheckBox* AddCheckBox(int id, const char* text, int x, int y, int width, int height);
  QButtonGroup* NewRadioGroup();

  // The control whose value was refused: focus with its whole text selected.
  static void FailField(QLineEdit* edit);

  void Place(QWidget* control, int x, int y, int width, int height);

 private:
  DialogUnits units_;
};

// A dialog that edits one values structure: it opens showing the values it was given and, once
// it has ended with OK, holds the controls' values.
template <typename Values>
class ValuesDialog : public DialogBase {
 public:
  const Values& values() const { return values_; }

 protected:
  ValuesDialog(const Values& values, QWidget* parent, const DialogTemplate& dialog_template)
      : DialogBase(parent, dialog_template), values_(values) {}

  Values values_;
};

// A radio group's zero-based checked index, -1 for none.
std::int16_t RadioIndex(const QButtonGroup* group);
void SetRadioIndex(QButtonGroup* group, std::int16_t index);

// The object name of a control id: "113".
QString ControlName(int id);

}  // namespace kuvane::ui
