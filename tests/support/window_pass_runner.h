#pragma once

// Passes that the table of commands does not make (the tests' own transforms), run as the
// window runs its passes.

#include <memory>
#include <type_traits>
#include <vector>

#include "commands/window_pass.h"
#include "workfiles/piece_settings.h"

namespace kuvane::testing {

// One transform on one worker.
inline void RunPassOnOneWorker(Host& host, WorkFileSet& files, LineTransform& transform,
                               Recount recount) {
  const ChainStage one[] = {{&transform, nullptr}};
  RunWindowPass(host, files, one, recount);
}
inline void RunPassOnOneWorker(Host& host, WorkFileSet& files, BlockTransform& transform) {
  const ChainStage one[] = {{nullptr, &transform}};
  RunWindowPass(host, files, one, Recount::None);
}

// A transform of type T, built from `args`, for each of `workers` workers.
template <typename T, typename... Args>
void RunPassOnWorkers(unsigned workers, Host& host, WorkFileSet& files, Recount recount,
                      const Args&... args) {
  std::vector<std::unique_ptr<T>> owned;
  std::vector<ChainStage> stages;
  for (unsigned i = 0; i < workers; ++i) {
    owned.push_back(std::make_unique<T>(args...));
    if constexpr (std::is_base_of_v<LineTransform, T>) {
      stages.push_back({owned.back().get(), nullptr});
    } else {
      stages.push_back({nullptr, owned.back().get()});
    }
  }
  RunWindowPass(host, files, stages, recount);
}

// The same for as many workers as a pass takes by default.
template <typename T, typename... Args>
void RunPassOnDefaultWorkers(Host& host, WorkFileSet& files, Recount recount, const Args&... args) {
  RunPassOnWorkers<T>(DefaultPieceSettings().workers, host, files, recount, args...);
}

}  // namespace kuvane::testing
