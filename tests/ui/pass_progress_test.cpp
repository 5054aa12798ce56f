// A long pass in the window: its progress takes the prompt pane while the window keeps
// handling events, Esc stops it with the last complete result current, and the prompt comes
// back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ui/kuvane_view.h"
#include "ui/main_frame.h"
#include "ui/qt_host.h"
#include "ui_test_support.h"
#include "window_pass_runner.h"

namespace kuvane::testing {
namespace {

// Takes its time over every chunk; once `esc_after` chunks are done it presses Esc, as the
// user would, through the window's event queue.
class SlowPass final : public LineTransform {
 public:
  SlowPass(QWidget* target, int esc_after, int ms)
      : target_(target), esc_after_(esc_after), ms_(ms) {}
  void Chunk(std::string_view chunk, PassOutput& out) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms_));
    if (++chunks_ == esc_after_) {
      // The key event is made and sent on the window's thread, as a real one would be.
      QMetaObject::invokeMethod(
          target_,
          [target = target_] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
          },
          Qt::QueuedConnection);
    }
    out.Write(chunk);
  }
  int chunks() const { return chunks_; }

 private:
  QWidget* target_;
  int esc_after_;
  int ms_;
  std::atomic<int> chunks_ = 0;
};

class PassProgressTest : public FrameTest {};

TEST_F(PassProgressTest, EscStopsALongPassAndLeavesTheLastResult) {
  StartFrame();
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\r\n";
  Open(files.Write("a.txt", text));
  WorkFileSet& work = view().files();
  const WorkFileSet before = work;
  const QString prompt = Pane(0);

  // A pass stops where a piece ends: pieces of a few lines here.
  ::setenv("KUVANE_PIECE_BYTES", "60", 1);
  SlowPass slow(&view(), 80, 10);  // Esc after about 0.8 s
  // The window still handles its events meanwhile: a timer fires and sees the progress.
  // The view shows the last complete result meanwhile, not the file being written.
  QString shown;
  std::string shown_file;
  QTimer::singleShot(650, [&] {
    shown = Pane(0);
    shown_file = view().files().current_work;
  });
  testing::RunPassOnOneWorker(frame->host(), work, slow, Recount::None);
  Settle();

  EXPECT_TRUE(shown.startsWith(QStringLiteral("変換中 "))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QLatin1Char('%'))) << shown.toStdString();
  EXPECT_EQ(shown_file, before.current_work);
  EXPECT_LT(slow.chunks(), 200) << "the pass ran to its end";
  EXPECT_EQ(work.current_work, before.current_work);
  EXPECT_FALSE(work.converted);
  EXPECT_EQ(ReadFileBytes(work.current_work), text);
  EXPECT_EQ(Pane(0), prompt);

  // A short pass shows nothing and runs to its end.
  SlowPass quick(&view(), -1, 0);
  work.converted_lines = 20;
  testing::RunPassOnOneWorker(frame->host(), work, quick, Recount::None);
  ::unsetenv("KUVANE_PIECE_BYTES");
  EXPECT_EQ(quick.chunks(), 200);
  EXPECT_TRUE(work.converted);
  EXPECT_EQ(Pane(0), prompt);
}

}  // namespace
}  // namespace kuvane::testing
