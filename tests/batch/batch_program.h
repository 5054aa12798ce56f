#pragma once

// kuvane-batch run as a child process in a test's own directory, with a home and a profile of
// its own there and a UTF-8 locale.

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace kuvane::batch {

inline kuvane::testing::Outcome RunBatchIn(const kuvane::testing::TempDir& dir,
                                           std::vector<std::string> args) {
  return kuvane::testing::Run(
      kuvane::testing::Command{KUVANE_BATCH_PROGRAM,
                               std::move(args),
                               {"HOME=" + dir.path().string(), "LC_ALL=C.UTF-8",
                                "XDG_CONFIG_HOME=" + (dir.path() / "config").string()}},
      dir.path());
}

}  // namespace kuvane::batch
