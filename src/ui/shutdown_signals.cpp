#include "ui/shutdown_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/failure.h"

namespace kuvane::ui {

namespace {

constexpr int kShutDownSignals[] = {SIGTERM, SIGHUP};
constexpr int kCount = sizeof(kShutDownSignals) / sizeof(kShutDownSignals[0]);

// What the handler needs, set before it is installed and cleared after it is taken away.
std::atomic<int> g_write_end{-1};
struct sigaction g_previous[kCount];
bool g_installed[kCount] = {};

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  // The earlier handling is back at once: a second signal ends the program as it would have.
  for (int i = 0; i < kCount; ++i)
    if (g_installed[i]) ::sigaction(kShutDownSignals[i], &g_previous[i], nullptr);
  const auto byte = static_cast<unsigned char>(signal_number);
  const int fd = g_write_end.load();
  // A full pipe already holds a signal to act on.
  if (fd >= 0) {
    const ssize_t written = ::write(fd, &byte, 1);
    static_cast<void>(written);
  }
  errno = saved_errno;
}

}  // namespace

ShutDownSignals::ShutDownSignals(std::function<void(int)> shut_down)
    : shut_down_(std::move(shut_down)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) ThrowFileError("pipe", "create");
  read_end_ = FileDescriptor(ends[0]);
  write_end_ = FileDescriptor(ends[1]);
  g_write_end.store(write_end_.get());
  notifier_ = new QSocketNotifier(read_end_.get(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
  for (int i = 0; i < kCount; ++i) {
    struct sigaction current {};
    if (::sigaction(kShutDownSignals[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
    g_previous[i] = current;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kShutDownSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    g_installed[i] = true;
    ::sigaction(kShutDownSignals[i], &action, nullptr);
  }
}

ShutDownSignals::~ShutDownSignals() {
  for (int i = 0; i < kCount; ++i) {
    if (!g_installed[i]) continue;
    struct sigaction current {};
    // Put back only what this object put in place; a signal taken already put it back.
    if (::sigaction(kShutDownSignals[i], nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == OnSignal)
      ::sigaction(kShutDownSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
  g_write_end.store(-1);
}

void ShutDownSignals::Read() {
  unsigned char byte = 0;
  const ssize_t got = ::read(read_end_.get(), &byte, 1);
  if (got != 1 || done_) return;
  done_ = true;
  notifier_->setEnabled(false);
  shut_down_(byte);
}

}  // namespace kuvane::ui
