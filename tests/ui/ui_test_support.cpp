#include "ui_test_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTest>
#include <QTranslator>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ui/command_table.h"
#include "ui/kuvane_app.h"
#include "ui/kuvane_view.h"
#include "ui/modal.h"
#include "ui/sjis_text.h"

namespace kuvane::testing {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    auto* app = new QApplication(argc, argv);
    static QTranslator translator;
    ui::KuvaneApp::SetUpLocale(&translator);
    // A modal window no script expects fails the test and is closed, so that no test can hang.
    ui::SetModalHook([](QDialog& dialog) {
      if (ModalScript::current_ != nullptr) {
        ModalScript::current_->Next(dialog);
        return;
      }
      ADD_FAILURE() << "modal window without a script: " << dialog.windowTitle().toStdString();
      dialog.reject();
    });
    return app;
  }();
  (void)application;
}

void Settle() {
  // Handling one event can post another, such as a repaint, so a few rounds are run rather than
  // one.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

ModalScript* ModalScript::current_ = nullptr;

ModalScript::ModalScript() : outer_(current_) { current_ = this; }

// Putting the outer script back relies on scripts ending in the reverse order of their creation,
// as local variables do.
ModalScript::~ModalScript() {
  current_ = outer_;
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted answers were never asked for";
}

ModalScript& ModalScript::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

ModalScript& ModalScript::Press(QMessageBox::StandardButton button) {
  // A failed ASSERT leaves just this lambda, not the test; Next then rejects the dialog that is
  // still open.
  return Then([button](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr) << "expected a message box, got " << dialog.windowTitle().toStdString();
    ASSERT_NE(box->button(button), nullptr) << "the box has no such button";
    box->button(button)->click();
  });
}

ModalScript& ModalScript::PickFile(const std::string& path) {
  return Then([path](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(files, nullptr) << "expected a file dialog";
    files->selectFile(QString::fromStdString(path));
    dialog.accept();
  });
}

ModalScript& ModalScript::CancelDialog() {
  return Then([](QDialog& dialog) { dialog.reject(); });
}

void ModalScript::Next(QDialog& dialog) {
  ShownModal record;
  record.title = dialog.windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    record.message_box = true;
    record.text = box->text();
    record.icon = box->icon();
  }
  // Recorded before a step runs, so a test can also inspect a dialog that nothing was queued for.
  shown.push_back(record);
  if (steps_.empty()) {
    ADD_FAILURE() << "unexpected modal window: " << record.title.toStdString() << " "
                  << record.text.toStdString();
    dialog.reject();
    return;
  }
  // The step leaves the queue before it runs: its click may open another modal window and re-enter
  // Next, which must then find the following step.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step(dialog);
  // A step that failed leaves no window behind to hang the test.
  if (dialog.isVisible() && ::testing::Test::HasFatalFailure()) dialog.reject();
}

void Click(QWidget& parent, const char* name) {
  if (auto* button = Control<QAbstractButton>(parent, name)) button->click();
}

void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    // The character travels in the event's text; the key code says nothing about it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }
}

std::string Sjis(const char* utf8) { return ui::QStringToSjis(QString::fromUtf8(utf8)).value(); }

void FrameTest::SetUp() {
  EnsureApplication();
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
}

void FrameTest::StartFrame() {
  profile = std::make_unique<PrivateProfile>(PrivateProfile::DefaultPath());
  frame = std::make_unique<ui::MainFrame>(*profile, LoadFrameworkSettings(*profile));
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  Settle();
}

void FrameTest::TearDown() {
  if (frame) {
    // Unsaved work brings the question at closing; a test that leaves some gives it up.
    const WorkFileSet& state = frame->view()->files();
    if (frame->isVisible() && state.converted && !state.saved) {
      ModalScript script;
      script.Then([](QDialog& dialog) { Click(dialog, "discard"); });
      frame->close();
    } else {
      frame->close();
    }
    frame.reset();
  }
  unsetenv("XDG_CONFIG_HOME");
}

void FrameTest::Open(const std::string& path) {
  // The script ends with this method, so a command that never asks for a file fails here.
  ModalScript script;
  script.PickFile(path);
  Trigger(ID_FILE_OPEN);
}

void FrameTest::Trigger(int id) {
  QAction* action = frame->Action(id);
  ASSERT_NE(action, nullptr);
  action->trigger();
  Settle();
}

std::string FrameTest::ProfileText() const {
  // A profile that was not written yet gives an empty string.
  std::ifstream in(PrivateProfile::DefaultPath());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kuvane::testing
