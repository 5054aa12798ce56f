#pragma once

// Makes the kernel refuse every write past `limit` bytes into a file, for as long as the object
// lives: the process's file-size limit, with the signal that would end the process ignored.
// The write then fails with EFBIG exactly as a full disk fails with ENOSPC.

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace kuvane::testing {

class WriteLimit {
 public:
  explicit WriteLimit(rlim_t limit) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~WriteLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

}  // namespace kuvane::testing
