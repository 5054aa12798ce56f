#pragma once

// What the file cipher command says to the user.

namespace kuvane::texts {

// The file dialog's filters: "text|patterns|...||".
inline constexpr const char kCipherFileFilter[] =
    "全部(*.*)|*.*|文章ﾌｧｲﾙ(*.DOC *.TXT)|*.DOC;*.TXT|C++ﾌｧｲﾙ(*.cpp *.h)|*.cpp;*.h|"
    "Cﾌｧｲﾙ(*.c *.h)|*.c;*.h||";

inline constexpr const char kCipherConfirm[] = "ﾌｧｲﾙを暗号化・復元します";
inline constexpr const char kCipherConfirmCaption[] = "ファイル暗号化";
inline constexpr const char kCipherCancelled[] = "ﾌｧｲﾙの暗号化・復元を中止します";
inline constexpr const char kNoFileCaption[] = "ファイル選択なし";
inline constexpr const char kNoPinCaption[] = "暗証番号入力なし";
inline constexpr const char kEncrypted[] = "ﾌｧｲﾙは暗号化されました";
inline constexpr const char kEncryptedCaption[] = "暗号化終了";
inline constexpr const char kRestored[] = "ﾌｧｲﾙは復元されました";
inline constexpr const char kRestoredCaption[] = "復元終了";

// A file the cipher cannot hold in memory, named with its limit.
inline constexpr const char kFileTooLarge[] =
    "ﾌｧｲﾙが大きすぎます。暗号化・復元できるのは 64,512 ﾊﾞｲﾄまでのﾌｧｲﾙです。";

}  // namespace kuvane::texts
