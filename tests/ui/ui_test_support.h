#pragma once

// The real main window on Qt's offscreen platform, with a real profile in a temporary
// directory. Only the person at the window is scripted: ModalScript answers each modal window
// (message box, file dialog, the program's dialogs) in turn while the real window runs.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "temp_dir.h"
#include "ui/main_frame.h"

class QAbstractButton;

namespace kuvane::testing {

void EnsureApplication();

// Lets posted events and pending repaints run.
void Settle();

struct ShownModal {
  QString title;
  QString text;  // a message box's text
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool message_box = false;
};

class ModalScript {
 public:
  using Step = std::function<void(QDialog&)>;
  ModalScript();
  ~ModalScript();
  ModalScript& Then(Step step);
  // A message box answered with `button`.
  ModalScript& Press(QMessageBox::StandardButton button);
  // The open or save dialog given `path`.
  ModalScript& PickFile(const std::string& path);
  // A file dialog cancelled.
  ModalScript& CancelDialog();

  std::vector<ShownModal> shown;
  bool done() const { return steps_.empty(); }

 private:
  friend void EnsureApplication();
  void Next(QDialog& dialog);
  std::deque<Step> steps_;
  // Scripts nest: the innermost one answers, and the one around it takes over again after it.
  ModalScript* outer_ = nullptr;
  static ModalScript* current_;
};

// The control with object name `name` inside `dialog`; fails the test when there is none.
template <typename T>
T* Control(QWidget& parent, const char* name) {
  T* control = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << "no control " << name;
  return control;
}
void Click(QWidget& parent, const char* name);
// Types `text` into `widget` one key event per character, as a keyboard or an input method does.
void TypeText(QWidget* widget, const QString& text);

// A UTF-8 text in Shift-JIS.
std::string Sjis(const char* utf8);

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds and shows the main window over the profile in `config`.
  void StartFrame();
  // Opens `path` through the Open command.
  void Open(const std::string& path);
  void Trigger(int id);
  QString Pane(int pane) const { return frame->PaneText(pane); }
  ui::KuvaneView& view() { return *frame->view(); }
  std::string ProfileText() const;

  TempDir config;
  TempDir files;
  std::unique_ptr<PrivateProfile> profile;
  std::unique_ptr<ui::MainFrame> frame;
};

}  // namespace kuvane::testing
