#pragma once

// The window program run as a child process on Qt's offscreen platform, with a profile of its
// own, given a file to open.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"
#include "temp_dir.h"

namespace kuvane::testing {

// Starts the program on `source` with its settings in `config`.
inline pid_t StartWindowOn(const std::string& source, const TempDir& config) {
  return Start({KUVANE_PROGRAM,
                {source},
                EnvironmentWith(
                    {"XDG_CONFIG_HOME=" + config.path().string(), "QT_QPA_PLATFORM=offscreen"})});
}

// Waits up to ten seconds for Open to have copied `text` into the work file `work`; whether it
// did.
inline bool WaitForWorkFile(const std::string& work, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (std::filesystem::exists(work) && ReadFileBytes(work) == text) return true;
  }
  return false;
}

}  // namespace kuvane::testing
