#pragma once

// What Open, Save and Save As say to the user (the file dialogs' filters are kSourceFileFilter).

namespace kuvane::texts {

// The caption of an open file: this prefix and the file's title.
inline constexpr const char kCaptionPrefix[] = "KUVANE for Win 3.1  変換ファイル:";

inline constexpr const char kDiscardConverted[] = "変換されたファイルは破棄しますか？";
inline constexpr const char kDiscardConvertedCaption[] = "変換ファイルの処理";
inline constexpr const char kOverwriteSource[] = "変換されたファイルを上書き保存します";
inline constexpr const char kOverwriteSourceCaption[] = "上書き保存";

// A file stands at a work file's name and no window uses it: the path goes between the two.
inline constexpr const char kWorkFileInTheWay[] = "作業ファイルと同じ名前のファイルがあります:\n";
inline constexpr const char kWorkFileInTheWayQuestion[] =
    "\n以前の実行で残ったファイルであれば削除して続けます。削除しますか？";
// Every pair of work-file names in the directory is used by a running window.
inline constexpr const char kWorkFilesAllInUse[] =
    "このディレクトリの作業ファイルはすべて使用中です。";
inline constexpr const char kWorkFileCaption[] = "作業ファイルの処理";

}  // namespace kuvane::texts
