#pragma once

// The program's commands, each declared once: its identifier, its status-bar prompt, the rules
// that enable and check it, and what it does; for a conversion, also how it runs as a pass, how
// kuvane-batch spells it, and where the window shows it. The window builds its actions, its
// dispatch and its enabling from this table, kuvane-batch its options; where the other commands
// sit in the menus and on the toolbar is the window's own layout.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "commands/command_info.h"
#include "workfiles/work_file_set.h"

namespace kuvane {

// Runs `open` (an Open of some kind) and starts c.applied afresh when it loaded a new file.
void OpenResettingAppliedPasses(CommandContext& c, const std::function<void()>& open);

// Every command of the menu and the toolbar.
const std::vector<std::reference_wrapper<const CommandInfo>>& Commands();
const CommandInfo* FindCommand(int id);

// Runs `command` as the window's dispatch does: its handler, or its question and then its pass.
// Throws what the command throws, for RunCommand to report.
void Execute(const CommandInfo& command, CommandContext& context);

// Runs `request`'s pass over the work files with the transform its factory makes, then adds it
// to the context's applied passes. Throws FileError; a failed pass is not added.
void ApplyPass(CommandContext& context, const PassRequest& request);

struct CommandState {
  bool enabled;
  bool checked;
};
// What the enabling and check rules say for `info` in the present state.
CommandState StateOf(const CommandInfo& info, const WorkFileSet& files, bool toolbar_shown,
                     bool status_bar_shown);

}  // namespace kuvane
