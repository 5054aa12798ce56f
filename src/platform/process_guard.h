#pragma once

// What every program of the system sets up before it touches a file, and the names a signal
// must not leave behind.

namespace kuvane {

// Gives standard input, output and error a descriptor each (/dev/null for one that is closed),
// so that no file opened later takes their numbers and receives what was meant for them; makes
// a file-size limit an ordinary write failure (EFBIG) instead of a silent end of the process;
// and makes the signals that end a process remove the temporary files registered below first.
void PrepareProcess();

// A temporary file that a signal ending the process removes, as long as this object lives.
// `directory_fd` must stay open meanwhile; `name` is a file name in it, at most kMaxName bytes.
// Registering and the removal itself are async-signal-safe, so a signal at any moment leaves
// either the file (not yet registered, or registered and removed) or nothing.
class RemovedOnSignal {
 public:
  static constexpr int kMaxName = 63;
  RemovedOnSignal(int directory_fd, const char* name) noexcept;
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

 private:
  int slot_ = -1;  // -1: every slot was taken (then only the destructor's owner removes it)
};

}  // namespace kuvane
