#pragma once

// What Open, Save and Save As say to the user (the file dialogs' filters are kSourceFileFilter).

namespace kuvane::texts {

// The caption of an open file: this prefix and the file's title.
inline constexpr const char kCaptionPrefix[] = "KUVANE for Win 3.1  変換ファイル:";

inline constexpr const char kDiscardConverted[] = "変換されたファイルは破棄しますか？";
inline constexpr const char kDiscardConvertedCaption[] = "変換ファイルの処理";
// The path of the file Save writes follows the question.
inline constexpr const char kOverwriteSource[] = "変換されたファイルを上書き保存します:\n";
inline constexpr const char kOverwriteSourceCaption[] = "上書き保存";
// Save As onto a file that exists: its name goes first.
inline constexpr const char kReplaceExisting[] = " は既にあります。置き換えますか？";
// Save As under a work file's name: its name goes first.
inline constexpr const char kWorkFileNameRefused[] =
    " は作業ファイルの名前です。別の名前で保存してください。";
inline constexpr const char kSaveAsCaption[] = "名前を付けて保存";

// A file stands at a work file's name and no window uses it: the path goes between the two.
inline constexpr const char kWorkFileInTheWay[] = "作業ファイルと同じ名前のファイルがあります:\n";
inline constexpr const char kWorkFileInTheWayQuestion[] =
    "\n以前の実行で残ったファイルであれば削除して続けます。削除しますか？";
// Every pair of work-file names in the directory is used by a running window.
inline constexpr const char kWorkFilesAllInUse[] =
    "このディレクトリの作業ファイルはすべて使用中です。";
inline constexpr const char kWorkFileCaption[] = "作業ファイルの処理";

// A source that holds what is no text: its file name goes first.
inline constexpr const char kBinaryFileQuestion[] =
    " はバイナリファイルのようです。テキストとして開きますか？";
inline constexpr const char kBinaryFileCaption[] = "ファイルを開く";

// A source in another encoding: its name goes between the first two texts.
inline constexpr const char kOtherEncoding[] = "このファイルは ";
inline constexpr const char kOtherEncodingQuestion[] =
    " で書かれています。\nShift-JIS に変換して開きますか？\n\n"
    "はい: 変換して開く (保存するときは元の文字コードに戻します)\n"
    "いいえ: Shift-JIS として開く\nキャンセル: 開かない";
inline constexpr const char kEncodingCaption[] = "文字コードの確認";
// A Unicode source with both forms of a two-way character: the two go first, then the one kept.
inline constexpr const char kBothForms[] = "このファイルには次の文字の 2 つの形が両方あります。\n";
inline constexpr const char kBothFormsKept[] = "保存するときはどちらも次の形になります: ";
// Save As of a file opened converted: its encoding's name goes between the two.
inline constexpr const char kSaveEncoding[] = "元の文字コード ";
inline constexpr const char kSaveEncodingQuestion[] =
    " で保存しますか？\n\nはい: 元の文字コードで保存\nいいえ: Shift-JIS で保存\n"
    "キャンセル: 保存しない";
// A conversion between encodings that cannot be done: the target's name goes first.
inline constexpr const char kCannotConvertTo[] = " に変換できない文字があります。\n";
inline constexpr const char kCannotOpen[] = "ファイルは開きませんでした。\n\n";
inline constexpr const char kCannotSave[] = "ファイルは保存しませんでした。\n\n";
inline constexpr const char kInvalidBytes[] = "文字として読めないバイト";
// "N 行 M 桁目: " before each place, and the count of those not listed.
inline constexpr const char kLine[] = " 行 ";
inline constexpr const char kColumn[] = " 桁目: ";
inline constexpr const char kMoreProblems[] = "ほかに ";
inline constexpr const char kMoreProblemsEnd[] = " 個あります。";
inline constexpr const char kConvertCaption[] = "文字コードの変換";

}  // namespace kuvane::texts
