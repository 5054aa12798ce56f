#pragma once

// The signals that ask a program to end (SIGTERM, as `timeout` and `kill` send it, and SIGHUP,
// as a logout sends it) turned into a call on the Qt event loop, so that the window shuts down
// as a close does: its work files removed and its settings written. The handler only writes the
// signal's number into a pipe; a socket notifier reads it on the loop. A signal that the
// program was started with ignored (nohup) stays ignored. After the first signal the earlier
// handling is back, so that a second one ends the program at once.

#include <QObject>
#include <functional>

#include "platform/file_io.h"

class QSocketNotifier;

namespace kuvane::ui {

class ShutDownSignals final : public QObject {
 public:
  // `shut_down` runs on the loop with the signal's number, once. One object at a time.
  explicit ShutDownSignals(std::function<void(int)> shut_down);
  ~ShutDownSignals() override;
  ShutDownSignals(const ShutDownSignals&) = delete;
  ShutDownSignals& operator=(const ShutDownSignals&) = delete;

 private:
  void Read();

  std::function<void(int)> shut_down_;
  FileDescriptor read_end_;
  FileDescriptor write_end_;
  QSocketNotifier* notifier_ = nullptr;
  bool done_ = false;
};

}  // namespace kuvane::ui
