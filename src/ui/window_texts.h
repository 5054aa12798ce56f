#pragma once

// What the window itself says: finding, going to a row, the question at closing, the profile
// that cannot be read.

namespace kuvane::ui::window_texts {

inline constexpr const char kFindCaption[] = "検索";
inline constexpr const char kFindLabel[] = "検索する文字列:";
inline constexpr const char kFindNotFound[] = "「%1」は見つかりません。";
inline constexpr const char kFindNotShiftJis[] =
    "検索する文字列に Shift-JIS で表せない文字があります。";

inline constexpr const char kGoToCaption[] = "行へ移動";
inline constexpr const char kGoToLabel[] = "行番号 (1～%1):";
inline constexpr const char kGoToRange[] = "1 から %1 までの行番号を入力してください。";

inline constexpr const char kSaveOnCloseCaption[] = "変換ファイルの処理";
inline constexpr const char kSaveOnClose[] =
    "変換されたファイルは保存されていません。ソースファイルに上書きして保存しますか？";
inline constexpr const char kSave[] = "保存する";
inline constexpr const char kDontSave[] = "保存しない";
inline constexpr const char kCancel[] = "キャンセル";

inline constexpr const char kProfileUnreadable[] =
    "設定ファイル %1 を読み込めません。既定の設定で始めます。このファイルには書き込みません。";

}  // namespace kuvane::ui::window_texts
