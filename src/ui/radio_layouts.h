#pragma once

// The dialogs that choose among radio buttons, as tables. Each edits its settings as stored.

#include "ui/radio_dialog.h"

namespace kuvane::ui {

// "文字の変換": one group for each character group of the width conversion, in the order of
// WidthGroupOptions.
extern const RadioDialogLayout kWidthDialog;
// "半角記号変換": the symbol groups 1 to 7.
extern const RadioDialogLayout kSymbolDialog;
// "英字の大文字・小文字変換": the case mode.
extern const RadioDialogLayout kCaseDialog;
// "全角カタカナ←→ひらがな": the kana mode.
extern const RadioDialogLayout kKanaDialog;
// "タブの桁数設定": the widths 2, 4, 6, 8 and 10 are its buttons. Any other width checks none,
// and OK with none checked keeps the width.
extern const RadioDialogLayout kTabWidthDialog;
// "JIS第一・第二水準へ": the width of the letters and digits the conversion writes, 0 half and 1
// full. A stored value other than 0 shows, and runs, as full width.
extern const RadioDialogLayout kJisX0208Dialog;

}  // namespace kuvane::ui
