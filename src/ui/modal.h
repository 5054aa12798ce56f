#pragma once

// Every modal window of the program (its dialogs, message boxes and file dialogs) runs through
// RunModal, so that all of them look alike and a test can answer them while the real window
// runs.

#include <QDialog>
#include <functional>
#include <string_view>

#include "app/host.h"

class QWidget;

namespace kuvane::ui {

// Called once with each modal window right after it has started its modal loop. Tests use it to
// press the buttons a person would press; the program itself leaves it empty.
using ModalHook = std::function<void(QDialog&)>;
void SetModalHook(ModalHook hook);

// Runs `dialog` modally and returns its result code.
int RunModal(QDialog& dialog);

// The light grey background with black text that every dialog of the program has.
void ApplyDialogColours(QWidget& dialog);

// A message box owned by `owner` with the given buttons and icon (Icon::None shows none).
Reply ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                     Buttons buttons, Icon icon);

}  // namespace kuvane::ui
