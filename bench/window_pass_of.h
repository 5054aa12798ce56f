#pragma once

// A pass of a case's own making run as the window runs its passes: one transform of type T,
// built from `args`, for each of the workers a pass takes by default.

#include <memory>
#include <type_traits>
#include <vector>

#include "commands/window_pass.h"
#include "harness.h"
#include "workfiles/piece_settings.h"

namespace kuvane::bench {

template <typename T, typename... Args>
void RunWindowPassOf(BenchContext& ctx, Recount recount, const Args&... args) {
  std::vector<std::unique_ptr<T>> owned;
  std::vector<ChainStage> workers;
  for (unsigned i = 0; i < DefaultPieceSettings().workers; ++i) {
    owned.push_back(std::make_unique<T>(args...));
    if constexpr (std::is_base_of_v<LineTransform, T>) {
      workers.push_back({owned.back().get(), nullptr});
    } else {
      workers.push_back({nullptr, owned.back().get()});
    }
  }
  RunWindowPass(ctx.host, ctx.files, workers, recount);
}

}  // namespace kuvane::bench
