#pragma once

// The numeric identifiers of the program's commands. The window's menus, toolbar and keys, and
// its tests, name commands by these.

namespace kuvane {

enum CommandId : int {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_APP_EXIT = 57665,
  ID_CONVERT_WIDTH = 32768,
  ID_CONVERT_SYMBOL = 32798,
  ID_CONVERT_CASE = 32777,
  ID_CONVERT_KANA = 32801,
  ID_TAB_TO_SPACE = 32772,
  ID_TAB_TO_COMMA = 32773,
  ID_COMMA_TO_TAB = 32775,
  ID_FILE_CIPHER = 32790,
  ID_DELETE_EMPTY_LINES = 32779,
  ID_DELETE_BLANK_LINES = 32784,
  ID_DELETE_BY_LIST1 = 32792,
  ID_DELETE_BY_LIST2 = 32797,
  ID_VIEW_CONVERTED = 32781,
  ID_VIEW_SOURCE = 32780,
  ID_GOTO_TOP = 32795,
  ID_GOTO_LAST = 32796,
  ID_TAB_WIDTH = 32782,
  ID_VIEW_APPLIED = 32802,
  ID_RUN_RECIPE = 32803,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_APP_ABOUT = 57664,
  // Accelerators without a handler: they do nothing.
  ID_EDIT_UNDO = 57643,
  ID_EDIT_CUT = 57635,
  ID_EDIT_COPY = 57634,
  ID_EDIT_PASTE = 57637,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
};

}  // namespace kuvane
