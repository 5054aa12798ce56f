#include "ui/report_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/modal.h"
#include "ui/utf8_text.h"

namespace kuvane::ui {

ReportDialog::ReportDialog(std::string_view caption, std::string_view heading,
                           const std::vector<ReportRow>& rows, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(FromUtf8(caption));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(FromUtf8(heading), this);
  title->setObjectName("heading");
  title->setTextFormat(Qt::PlainText);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(title);

  table_ = new QTableWidget(static_cast<int>(rows.size()), 2, this);
  table_->setObjectName("report");
  table_->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("値")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const ReportRow& row = rows[static_cast<std::size_t>(i)];
    table_->setItem(i, 0, new QTableWidgetItem(FromUtf8(row.item)));
    auto* value = new QTableWidgetItem(FromUtf8(row.value));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(i, 1, value);
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setMinimumSize(420, 360);
  layout->addWidget(table_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  ApplyDialogColours(*this);
}

}  // namespace kuvane::ui
