#pragma once

// Where the window shows the program's commands: the menus, the toolbar and the accelerators,
// each naming its commands by identifier. What a command does, and when it is enabled, is the
// command registry's.

#include <iterator>
#include <span>

#include "commands/command_ids.h"

namespace kuvane::ui {

// One menu entry: a caption as stored (\x1e before the access letter, \x1f before the kana
// access key, \t before the shortcut text) and its command; id 0 is a separator.
struct MenuItem {
  const char* caption;
  int id;
};
struct MenuPopup {
  const char* caption;
  std::span<const MenuItem> items;
};
std::span<const MenuPopup> Menus();

// The 27 toolbar entries, left to right; 0 is a separator. Each button shows its command's image.
std::span<const int> ToolbarEntries();

// The accelerators: key sequence text (Qt's portable form) and command.
struct Accelerator {
  const char* keys;
  int id;
};
std::span<const Accelerator> Accelerators();

}  // namespace kuvane::ui
