#pragma once

// A pass that runs longer than about half a second shows in the prompt pane how much of its
// input it has read, and the window keeps painting meanwhile. Esc stops the pass; every other
// key and mouse input waits until it is over, so no command starts while another runs.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>

namespace kuvane::ui {

class HostWindow;

class PassProgress final : public QObject {
 public:
  explicit PassProgress(HostWindow& window) : window_(window) {}

  // A command's wait begins and ends (they nest).
  void Begin();
  void End();
  // Told how far a pass has come; false once Esc has been pressed.
  bool Show(std::uint64_t done, std::uint64_t total);
  // Whether a command's wait is on: a command runs, and the loop turns only within it.
  bool busy() const { return depth_ > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HostWindow& window_;
  QElapsedTimer timer_;
  int depth_ = 0;
  bool shown_ = false;
  bool stop_ = false;
  QString prompt_;  // the pane's text before the progress took it
};

}  // namespace kuvane::ui
