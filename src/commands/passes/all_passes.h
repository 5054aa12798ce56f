#pragma once

// The commands that run passes, each declared in its own file of this directory.

#include <functional>
#include <vector>

#include "commands/command_info.h"

namespace kuvane::passes {

// Every command that runs a pass, and every pass that only kuvane-batch offers, in the order of
// the help text.
const std::vector<std::reference_wrapper<const CommandInfo>>& AllPasses();

}  // namespace kuvane::passes
