#pragma once

// What Open, Save and Save As say to the user (the file dialogs' filters are kSourceFileFilter).

namespace kuvane::texts {

// The caption of an open file: this prefix and the file's title.
inline constexpr const char kCaptionPrefix[] = "KUVANE for Win 3.1  変換ファイル:";

inline constexpr const char kDiscardConverted[] = "変換されたファイルは破棄しますか？";
inline constexpr const char kDiscardConvertedCaption[] = "変換ファイルの処理";
inline constexpr const char kOverwriteSource[] = "変換されたファイルを上書き保存します";
inline constexpr const char kOverwriteSourceCaption[] = "上書き保存";

}  // namespace kuvane::texts
