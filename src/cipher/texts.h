#pragma once

// What the cipher dialog's checks of the PIN say.

namespace kuvane::texts {

// The dialog's refusals; %1 and %2 stand for the limits.
inline constexpr const char kPinNotAnInteger[] = "整数値を入力してください。";
inline constexpr const char kPinOutOfRange[] = "%1 と %2 の２つ整数値を入力してください。";
inline constexpr const char kPinMismatch[] = "暗証番号が一致しません。入力し直してください。";

}  // namespace kuvane::texts
