#include "platform/process_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kuvane {
namespace {

// A slot is free (-1), being filled or emptied (-2), or holds a directory descriptor and a name.
struct Slot {
  std::atomic<int> directory{-1};
  char name[RemovedOnSignal::kMaxName + 1] = {};
};
constexpr int kSlots = 16;
Slot g_slots[kSlots];

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void RemoveAndRaise(int signal_number) {
  const int saved_errno = errno;
  for (Slot& slot : g_slots) {
    const int directory = slot.directory.load();
    if (directory >= 0) ::unlinkat(directory, slot.name, 0);
  }
  // The default action now ends the process, once this handler returns and the signal, blocked
  // while it runs, is delivered again.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

void InstallHandlers() {
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    // A signal the caller chose to ignore (nohup, a shell's trap) stays ignored.
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
  }
}

void KeepStandardDescriptorOpen(int fd) {
  if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return;
  // The lowest free number is `fd` itself, since every lower one is open by now.
  const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (opened >= 0 && opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace

void PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) KeepStandardDescriptorOpen(fd);
  ::signal(SIGXFSZ, SIG_IGN);
  InstallHandlers();
}

RemovedOnSignal::RemovedOnSignal(int directory_fd, const char* name) noexcept {
  if (directory_fd < 0 || std::strlen(name) > static_cast<std::size_t>(kMaxName)) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = -1;
    if (!g_slots[i].directory.compare_exchange_strong(expected, -2)) continue;
    std::strcpy(g_slots[i].name, name);
    g_slots[i].directory.store(directory_fd);
    slot_ = i;
    return;
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  if (slot_ >= 0) g_slots[slot_].directory.store(-1);
}

}  // namespace kuvane
