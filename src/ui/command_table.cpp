/*
 * Holds the menu bar, the toolbar and the keyboard shortcuts as constant tables, so that nothing
 * is built or allocated at run time. Each row pairs a text or a position with a command id, and an
 * id of 0 marks a separator. The three functions at the end hand the tables out as spans, in the
 * order in which they are written here. A command can stand in several tables at once, joined only
 * by its id, as ID_FILE_OPEN does.
 */
#include "ui/command_table.h"

namespace kuvane::ui {

namespace {

// A caption is split after \x1e when the access letter is a hexadecimal digit (0-9, A-F), because
// a hex escape takes in every such digit that follows. Unsplit, "\x1eC" would be one escape of
// value 0x1EC, too large for a char, while \x1eO ends by itself.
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
// An access letter occurs once within a menu, so a new entry needs one that is still free here.
constexpr MenuItem kConvertMenu[] = {
    {"全角←→半角(\x1e"
     "C)...",
     ID_CONVERT_WIDTH},
    {"半角記号変換(\x1eG)...", ID_CONVERT_SYMBOL},
    {"大文字←→小文字(\x1eU)...", ID_CONVERT_CASE},
    {"カタカナ←→ひらがな(\x1eH)...", ID_CONVERT_KANA},
    {"機種依存文字の統一(\x1e"
     "D)...",
     ID_CONVERT_UNIFY_CODES},
    {"JIS第一・第二水準へ(\x1eJ)...", ID_CONVERT_JIS_X0208},
    {"長音・ハイフンの統一(\x1eL)...", ID_CONVERT_DASHES},
    {nullptr, 0},
    {"ﾀﾌﾞ→ｽﾍﾟｰｽ(\x1eT)", ID_TAB_TO_SPACE},
    {nullptr, 0},
    {"ﾀﾌﾞ→ｶﾝﾏ(\x1eM)", ID_TAB_TO_COMMA},
    {"ｶﾝﾏ→ﾀﾌﾞ(\x1eK)", ID_COMMA_TO_TAB},
    {nullptr, 0},
    {"レシピを実行(\x1eR)...", ID_RUN_RECIPE},
    {nullptr, 0},
    {"ﾌｧｲﾙの暗号化(\x1e"
     "A)...",
     ID_FILE_CIPHER},
};
constexpr MenuItem kDeleteMenu[] = {
    {"改行行削除(\x1e"
     "C)",
     ID_DELETE_EMPTY_LINES},
    {"空白行削除(\x1eH)", ID_DELETE_BLANK_LINES},
    {nullptr, 0},
    {"詳細指定1(\x1eL)...", ID_DELETE_BY_LIST1},
    {"詳細指定2(\x1eP)...", ID_DELETE_BY_LIST2},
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

// Each popup's span takes its length from the array it names, so rows can be added above without
// touching this table.
constexpr MenuPopup kMenus[] = {
    {"ﾌｧｲﾙ(\x1e"
     "F\x1fﾌ)",
     kFileMenu},
    {"変換(\x1e"
     "E\x1fｼ)",
     kConvertMenu},
    {"削除(\x1e"
     "D)",
     kDeleteMenu},
    {"表示(\x1eV\x1fﾋ)", kViewMenu},
};

constexpr int kToolbar[] = {
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    ID_FILE_SAVE_AS,
    0,
    ID_CONVERT_WIDTH,
    ID_CONVERT_SYMBOL,
    ID_CONVERT_CASE,
    ID_CONVERT_KANA,
    ID_TAB_TO_SPACE,
    ID_TAB_TO_COMMA,
    ID_COMMA_TO_TAB,
    0,
    ID_FILE_CIPHER,
    0,
    ID_DELETE_EMPTY_LINES,
    ID_DELETE_BLANK_LINES,
    ID_DELETE_BY_LIST1,
    ID_DELETE_BY_LIST2,
    0,
    ID_VIEW_CONVERTED,
    ID_VIEW_SOURCE,
    ID_GOTO_TOP,
    ID_GOTO_LAST,
    ID_TAB_WIDTH,
    0,
    ID_APP_ABOUT,
    ID_APP_EXIT,
};
// Counts 22 buttons and 5 separators. Adding or dropping an entry stops the build until this
// number is changed too.
static_assert(std::size(kToolbar) == 27);

// A command may have several rows, one for each key: undo answers to Ctrl+Z and to Alt+Backspace.
// A key text occurs once.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+O", ID_FILE_OPEN},   {"Ctrl+S", ID_FILE_SAVE},        {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+Z", ID_EDIT_UNDO},   {"Alt+Backspace", ID_EDIT_UNDO}, {"Ctrl+X", ID_EDIT_CUT},
    {"Shift+Del", ID_EDIT_CUT}, {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},  {"Shift+Ins", ID_EDIT_PASTE},    {"F6", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},
};

}  // namespace

// The spans point into constants that live as long as the program, so callers may keep them.
std::span<const MenuPopup> Menus() { return kMenus; }
std::span<const int> ToolbarEntries() { return kToolbar; }
std::span<const Accelerator> Accelerators() { return kAccelerators; }

}  // namespace kuvane::ui
