#include "ui/pass_progress.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

#include "ui/host_window.h"

namespace kuvane::ui {

namespace {

constexpr qint64 kQuietMs = 500;  // shorter work shows nothing
constexpr int kPromptPane = 0;

}  // namespace

void PassProgress::Begin() {
  // Only the outermost call resets, so a nested one neither restarts the clock nor forgets an Esc.
  if (depth_++ != 0) return;
  timer_.start();
  stop_ = false;
}

void PassProgress::End() {
  if (depth_ == 0 || --depth_ != 0) return;
  if (!shown_) return;
  shown_ = false;
  QApplication::instance()->removeEventFilter(this);
  window_.SetPaneText(kPromptPane, prompt_);
}

bool PassProgress::Show(std::uint64_t done, std::uint64_t total) {
  if (depth_ == 0 || timer_.elapsed() < kQuietMs) return !stop_;
  if (!shown_) {
    shown_ = true;
    prompt_ = window_.PaneText(kPromptPane);
    QApplication::instance()->installEventFilter(this);
  }
  const int percent =
      total == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total);
  window_.SetPaneText(kPromptPane, QStringLiteral("変換中 %1% (Escで中止)").arg(percent));
  QApplication::processEvents(QEventLoop::AllEvents, 20);
  return !stop_;
}

bool PassProgress::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stop_ = true;
      return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    // A close request is swallowed too, so the window does not shut down beneath the running pass.
    case QEvent::Close:
      return true;
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace kuvane::ui
