#pragma once

// The running window for the dialogs' tests, with a radio button's state read and Enter pressed
// on a control as a person presses it.

#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <string>

#include "ui/kuvane_view.h"
#include "ui_test_support.h"

namespace kuvane::testing {

inline bool Checked(QWidget& dialog, const char* id) {
  auto* radio = Control<QAbstractButton>(dialog, id);
  return radio != nullptr && radio->isChecked();
}

class DialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    StartFrame();
  }
  void OpenSample() { Open(files.Write("a.txt", "abc\r\n" + Sjis("ｶﾅ") + "\r\n")); }
};

// Enter as a person presses it: to the control that has the focus.
inline void PressEnterOn(QWidget* control) {
  ASSERT_NE(control, nullptr);
  control->setFocus(Qt::TabFocusReason);
  QTest::keyClick(control, Qt::Key_Return);
}

}  // namespace kuvane::testing
