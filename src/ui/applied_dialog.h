#pragma once

// The record of the conversions applied since Open: the options that spell them, and two ways
// to take them elsewhere: the kuvane-batch command line on the clipboard, or a recipe file.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace kuvane::ui {

class AppliedDialog : public QDialog {
  Q_OBJECT
 public:
  // `options` one a line as a recipe holds them; `command_line` what the copy button puts on the
  // clipboard; `save` asks for a file and writes the recipe there.
  AppliedDialog(QWidget* parent, const std::vector<std::string>& options, std::string command_line,
                std::function<void()> save);

  QPushButton* copyButton() const { return copy_; }
  QPushButton* saveButton() const { return save_button_; }

 private:
  std::string command_line_;
  std::function<void()> save_;
  QPlainTextEdit* list_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* save_button_ = nullptr;
};

}  // namespace kuvane::ui
