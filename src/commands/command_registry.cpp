#include "commands/command_registry.h"

#include <algorithm>

#include "cipher/cipher.h"
#include "cipher/cipher_command.h"
#include "convert/convert_commands.h"
#include "lines/line_commands.h"
#include "workfiles/file_commands.h"

namespace kuvane {

namespace {

using E = EnableRule;
using C = CheckRule;
using Context = CommandContext;

void ShowConverted(Context& c, bool converted) {
  c.files.m_bShowConverted = converted;
  c.host.RequestRepaint(true);
}

void GoTo(Context& c, std::int64_t top) {
  c.files.ShownTopLine() = top;
  c.host.RequestRepaint(true);
}

constexpr CommandInfo kCommands[] = {
    {ID_FILE_OPEN, "ｿｰｽﾌｧｲﾙを読込む", E::Always, C::None,
     [](Context& c) { OnFileOpen(c.host, c.files); }},
    {ID_FILE_SAVE, "ﾌｧｲﾙを上書きして保存", E::Converted, C::None,
     [](Context& c) { OnFileSave(c.host, c.files); }},
    {ID_FILE_SAVE_AS, "ﾌｧｲﾙを新しい名前で保存", E::Converted, C::None,
     [](Context& c) { OnFileSaveAs(c.host, c.files); }},
    {ID_APP_EXIT, "KUVANE を終了", E::Always, C::None, [](Context& c) { c.window.Close(); }},
    {ID_CONVERT_WIDTH, "全角・半角変換", E::Loaded, C::None,
     [](Context& c) { OnWidthConvert(c.host, c.files, c.settings); }},
    {ID_CONVERT_SYMBOL, "半角記号変換", E::Loaded, C::None,
     [](Context& c) { OnSymbolConvert(c.host, c.files, c.settings); }},
    {ID_CONVERT_CASE, "大文字・小文字変換", E::Loaded, C::None,
     [](Context& c) { OnCaseConvert(c.host, c.files, c.settings); }},
    {ID_CONVERT_KANA, "カタカナ←→ひらがな", E::Loaded, C::None,
     [](Context& c) { OnKanaConvert(c.host, c.files, c.settings); }},
    {ID_TAB_TO_SPACE, "ﾀﾌﾞ停止位置までｽﾍﾟｰｽ挿入", E::Loaded, C::None,
     [](Context& c) { OnTabToSpace(c.host, c.files, c.settings); }},
    {ID_TAB_TO_COMMA, "ﾀﾌﾞをｶﾝﾏに変換", E::Loaded, C::None,
     [](Context& c) { OnTabToComma(c.host, c.files); }},
    {ID_COMMA_TO_TAB, "ｶﾝﾏをﾀﾌﾞに変換", E::Loaded, C::None,
     [](Context& c) { OnCommaToTab(c.host, c.files); }},
    {ID_FILE_CIPHER, "ﾌｧｲﾙの暗号化", E::Always, C::None,
     [](Context& c) { OnFileCipher(c.host, LoadKeyAddend(c.profile)); }},
    {ID_DELETE_EMPTY_LINES, "改行だけの行を削除", E::Loaded, C::None,
     [](Context& c) { OnDeleteEmptyLines(c.host, c.files); }},
    {ID_DELETE_BLANK_LINES, "改行･ｽﾍﾟｰｽだけの行を削除", E::Loaded, C::None,
     [](Context& c) { OnDeleteBlankLines(c.host, c.files); }},
    {ID_DELETE_BY_LIST1, "ﾘｽﾄﾎﾞｯｸｽ1で削除行指定", E::Loaded, C::None,
     [](Context& c) { OnDeleteByList1(c.host, c.files, c.settings, c.profile); }},
    {ID_DELETE_BY_LIST2, "ﾘｽﾄﾎﾞｯｸｽ2で削除行指定", E::Loaded, C::None,
     [](Context& c) { OnDeleteByList2(c.host, c.files, c.settings, c.profile); }},
    {ID_VIEW_CONVERTED, "変換されたﾌｧｲﾙ表示", E::Loaded, C::ShowConverted,
     [](Context& c) { ShowConverted(c, true); }},
    {ID_VIEW_SOURCE, "ｿｰｽﾌｧｲﾙ表示", E::Loaded, C::ShowSource,
     [](Context& c) { ShowConverted(c, false); }},
    {ID_GOTO_TOP, "ﾌｧｲﾙ先頭に", E::Loaded, C::None, [](Context& c) { GoTo(c, 0); }},
    {ID_GOTO_LAST, "ﾌｧｲﾙの最終行に", E::Loaded, C::None,
     [](Context& c) {
       GoTo(c, std::max<std::int64_t>(c.files.ShownLineCount() - c.window.LinesPerPage(), 0));
     }},
    {ID_TAB_WIDTH, "ﾀﾌﾞの桁数設定", E::Always, C::None,
     [](Context& c) { OnTabWidth(c.host, c.settings); }},
    {ID_VIEW_TOOLBAR, "ﾂｰﾙﾊﾞｰの表示または非表示", E::Always, C::ToolBarShown,
     [](Context& c) { c.window.ToggleToolBar(); }},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽﾊﾞｰの表示または非表示", E::Always, C::StatusBarShown,
     [](Context& c) { c.window.ToggleStatusBar(); }},
    {ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ､版権の表示", E::Always, C::None,
     [](Context& c) { c.window.ShowAbout(); }},
    {ID_FILE_MRU_FILE1, "このﾌｧｲﾙを開く", E::Always, C::None,
     [](Context& c) { c.window.OpenRecentFile(0); }},
    {ID_FILE_MRU_FILE2, "このﾌｧｲﾙを開く", E::Always, C::None,
     [](Context& c) { c.window.OpenRecentFile(1); }},
    {ID_FILE_MRU_FILE3, "このﾌｧｲﾙを開く", E::Always, C::None,
     [](Context& c) { c.window.OpenRecentFile(2); }},
    {ID_FILE_MRU_FILE4, "このﾌｧｲﾙを開く", E::Always, C::None,
     [](Context& c) { c.window.OpenRecentFile(3); }},
    {ID_EDIT_COPY, "選択した行をｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ", E::Loaded, C::None,
     [](Context& c) { c.window.CopySelection(); }},
    {ID_EDIT_FIND, "文字列を検索", E::Loaded, C::None,
     [](Context& c) { c.window.Find(FindStep::Ask); }},
    {ID_EDIT_REPEAT, "次を検索", E::Loaded, C::None,
     [](Context& c) { c.window.Find(FindStep::Next); }},
    {ID_EDIT_FIND_PREVIOUS, "前を検索", E::Loaded, C::None,
     [](Context& c) { c.window.Find(FindStep::Previous); }},
    {ID_GOTO_ROW, "指定した行に移動", E::Loaded, C::None, [](Context& c) { c.window.GoToRow(); }},
};

}  // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

const CommandInfo* FindCommand(int id) {
  for (const CommandInfo& info : kCommands)
    if (info.id == id) return &info;
  return nullptr;
}

CommandState StateOf(const CommandInfo& info, const WorkFileSet& files, bool toolbar_shown,
                     bool status_bar_shown) {
  CommandState state{false, false};
  switch (info.enable) {
    case EnableRule::Always:
      state.enabled = true;
      break;
    case EnableRule::Loaded:
      state.enabled = files.m_bLoaded;
      break;
    case EnableRule::Converted:
      state.enabled = files.m_bConverted;
      break;
  }
  switch (info.check) {
    case CheckRule::None:
      break;
    case CheckRule::ShowConverted:
      state.checked = files.m_bShowConverted;
      break;
    case CheckRule::ShowSource:
      state.checked = !files.m_bShowConverted;
      break;
    case CheckRule::ToolBarShown:
      state.checked = toolbar_shown;
      break;
    case CheckRule::StatusBarShown:
      state.checked = status_bar_shown;
      break;
  }
  return state;
}

}  // namespace kuvane
