#include "ui/applied_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/modal.h"

namespace kuvane::ui {

AppliedDialog::AppliedDialog(QWidget* parent, const std::vector<std::string>& options,
                             std::string command_line, std::function<void()> save)
    : QDialog(parent), command_line_(std::move(command_line)), save_(std::move(save)) {
  setWindowTitle(QString::fromUtf8("変換の記録"));
  ApplyDialogColours(*this);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromUtf8(options.empty() ? "Open 以後の変換はありません"
                                                             : "Open 以後の変換 (実行順):"),
                           this);
  layout->addWidget(label);
  list_ = new QPlainTextEdit(this);
  list_->setObjectName("options");
  list_->setReadOnly(true);
  QString text;
  for (const std::string& option : options) text += QString::fromStdString(option) + "\n";
  list_->setPlainText(text);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  copy_ = new QPushButton(QString::fromUtf8("コマンドラインをコピー"), this);
  copy_->setObjectName("copy");
  save_button_ = new QPushButton(QString::fromUtf8("レシピとして保存..."), this);
  save_button_->setObjectName("save");
  auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
  close->setObjectName("close");
  close->setDefault(true);
  copy_->setEnabled(!options.empty());
  save_button_->setEnabled(!options.empty());
  buttons->addWidget(copy_);
  buttons->addWidget(save_button_);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(copy_, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(QString::fromStdString(command_line_)); });
  connect(save_button_, &QPushButton::clicked, this, [this] { save_(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  resize(480, 240);
}

}  // namespace kuvane::ui
