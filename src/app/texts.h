#pragma once

// Texts of the program's own framework that several modules show.

namespace kuvane::texts {

inline constexpr const char kAppTitle[] = "Windows アプリケーション KUVANE";
inline constexpr const char kCommandFailed[] = "コマンドは失敗しました。";
inline constexpr const char kInternalError[] = "アプリケーション内部エラー。";

}  // namespace kuvane::texts
