#pragma once

// What the tab and line commands say to the user.

namespace kuvane::texts {

// Confirmations of the passes: text and caption.
inline constexpr const char kTabToSpace[] = "タブ停止位置までスペースを挿入します。";
inline constexpr const char kTabToSpaceCaption[] = "タブをスペースに変換";
inline constexpr const char kTabToComma[] = "タブをカンマに変換します。";
inline constexpr const char kTabToCommaCaption[] = "タブ→カンマ";
inline constexpr const char kCommaToTab[] = "カンマをタブに変換します。";
inline constexpr const char kCommaToTabCaption[] = "カンマ→タブ";
inline constexpr const char kDeleteEmptyLines[] = "改行だけの行を削除します";
inline constexpr const char kDeleteEmptyLinesCaption[] = "行頭の改行削除";
inline constexpr const char kDeleteBlankLines[] = "空の行を削除します";
inline constexpr const char kDeleteBlankLinesCaption[] = "空白行削除";

// The list dialog's refusals.
inline constexpr const char kInputErrorCaption[] = "入力エラー";
inline constexpr const char kLeadingSpace[] =
    "スペースから始まる文字は入力できませんので、スペースの代わりに ~ を入力してください";
inline constexpr const char kEmptyEntry[] = "改行は入力できません．";
inline constexpr const char kNothingSelected[] = "削除する項目が選択されていません";
inline constexpr const char kNothingSelectedCaption[] = "項目選択なし";

}  // namespace kuvane::texts
