#include "ui/command_table.h"

#include <vector>

#include "commands/command_registry.h"

namespace kuvane::ui {

namespace {

constexpr MenuItem kFileMenu[] = {
    {"開く(\x1eO\x1fﾋ)...\tCtrl+O", ID_FILE_OPEN},
    {"上書き保存(\x1eS\x1fｳ)\tCtrl+S", ID_FILE_SAVE},
    {"名前を付けて保存(\x1e"
     "A\x1fﾅ)...",
     ID_FILE_SAVE_AS},
    {nullptr, 0},
    {"ファイルの診断(\x1eI)...", ID_FILE_INSPECT},
    {nullptr, 0},
    // The recent files: each item's text is the file's, shown only while the entry is set.
    {"\x1e"
     "1",
     ID_FILE_MRU_FILE1},
    {"\x1e"
     "2",
     ID_FILE_MRU_FILE2},
    {"\x1e"
     "3",
     ID_FILE_MRU_FILE3},
    {"\x1e"
     "4",
     ID_FILE_MRU_FILE4},
    {nullptr, 0},
    {"終了(\x1eX\x1fﾘ)", ID_APP_EXIT},
};
// Where the commands of the passes of a menu stand, in their order, with the separators their
// groups start (see MenuEntry).
constexpr int kConvertPasses = -1;
constexpr int kDeletePasses = -2;

constexpr MenuItem kConvertMenu[] = {
    {nullptr, kConvertPasses},
    {nullptr, 0},
    {"レシピを実行(\x1eR)...", ID_RUN_RECIPE},
    {nullptr, 0},
    {"ﾌｧｲﾙの暗号化(\x1e"
     "A)...",
     ID_FILE_CIPHER},
};
constexpr MenuItem kDeleteMenu[] = {
    {nullptr, kDeletePasses},
};
// The key after \t is part of the caption. Ctrl+C of the copy entry also stands in kAccelerators,
// so a change of that key has to be made in both places.
constexpr MenuItem kViewMenu[] = {
    {"変換ファイル表示(\x1e"
     "C)",
     ID_VIEW_CONVERTED},
    {"ソースファイル表示(\x1eM)", ID_VIEW_SOURCE},
    {"変換の記録(\x1eR)...", ID_VIEW_APPLIED},
    {nullptr, 0},
    {"ﾌｧｲﾙ先頭に(\x1eU)", ID_GOTO_TOP},
    {"ﾌｧｲﾙ最終行に(\x1e"
     "E)",
     ID_GOTO_LAST},
    {"行へ移動(\x1eG)...\tCtrl+G", ID_GOTO_ROW},
    {nullptr, 0},
    {"検索(\x1e"
     "F)...\tCtrl+F",
     ID_EDIT_FIND},
    {"次を検索(\x1eN)\tF3", ID_EDIT_REPEAT},
    {"前を検索(\x1eP)\tShift+F3", ID_EDIT_FIND_PREVIOUS},
    {"選択行をコピー(\x1eY)\tCtrl+C", ID_EDIT_COPY},
    {nullptr, 0},
    {"タブ設定(\x1e"
     "B)...",
     ID_TAB_WIDTH},
    {nullptr, 0},
    {"ツールバー(\x1eT\x1fﾊ)", ID_VIEW_TOOLBAR},
    {"ステータス バー(\x1eS\x1fｽ)", ID_VIEW_STATUS_BAR},
    {nullptr, 0},
    {"バージョン情報(\x1e"
     "A\x1fﾊ)...",
     ID_APP_ABOUT},
};

constexpr int kToolbar[] = {
    ID_FILE_OPEN,      ID_FILE_SAVE,
    ID_FILE_SAVE_AS,   0,
    kConvertPasses,    0,
    ID_FILE_CIPHER,    0,
    kDeletePasses,     0,
    ID_VIEW_CONVERTED, ID_VIEW_SOURCE,
    ID_GOTO_TOP,       ID_GOTO_LAST,
    ID_TAB_WIDTH,      0,
    ID_APP_ABOUT,      ID_APP_EXIT,
};

// A command may have several rows, one for each key: undo answers to Ctrl+Z and to Alt+Backspace.
// A key text occurs once.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+O", ID_FILE_OPEN},   {"Ctrl+S", ID_FILE_SAVE},        {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+Z", ID_EDIT_UNDO},   {"Alt+Backspace", ID_EDIT_UNDO}, {"Ctrl+X", ID_EDIT_CUT},
    {"Shift+Del", ID_EDIT_CUT}, {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},  {"Shift+Ins", ID_EDIT_PASTE},    {"F6", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},
};

PassMenu PassesOf(int id) {
  if (id == kConvertPasses) return PassMenu::Convert;
  if (id == kDeletePasses) return PassMenu::Delete;
  return PassMenu::None;
}

// `layout` with the commands of the passes in their places.
std::vector<MenuItem> WithPasses(std::span<const MenuItem> layout) {
  std::vector<MenuItem> items;
  for (const MenuItem& item : layout) {
    const PassMenu menu = PassesOf(item.id);
    if (menu == PassMenu::None) {
      items.push_back(item);
      continue;
    }
    bool first = true;
    for (const CommandInfo& info : Commands()) {
      if (info.menu.menu != menu) continue;
      if (info.menu.group_start && !first) items.push_back({nullptr, 0});
      items.push_back({info.menu.caption, info.id});
      first = false;
    }
  }
  return items;
}

}  // namespace

std::span<const MenuPopup> Menus() {
  static const std::vector<MenuItem> file = WithPasses(kFileMenu);
  static const std::vector<MenuItem> convert = WithPasses(kConvertMenu);
  static const std::vector<MenuItem> remove = WithPasses(kDeleteMenu);
  static const std::vector<MenuItem> view = WithPasses(kViewMenu);
  static const MenuPopup menus[] = {
      {"ﾌｧｲﾙ(\x1e"
       "F\x1fﾌ)",
       file},
      {"変換(\x1e"
       "E\x1fｼ)",
       convert},
      {"削除(\x1e"
       "D)",
       remove},
      {"表示(\x1eV\x1fﾋ)", view},
  };
  return menus;
}

std::span<const int> ToolbarEntries() {
  static const std::vector<int> entries = [] {
    std::vector<int> ids;
    for (int id : kToolbar) {
      const PassMenu menu = PassesOf(id);
      if (menu == PassMenu::None) {
        ids.push_back(id);
        continue;
      }
      for (const CommandInfo& info : Commands())
        if (info.menu.menu == menu && info.menu.on_toolbar) ids.push_back(info.id);
    }
    return ids;
  }();
  return entries;
}

std::span<const Accelerator> Accelerators() { return kAccelerators; }

}  // namespace kuvane::ui
