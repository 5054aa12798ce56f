#pragma once

#include <QDialog>
#include <string_view>
#include <vector>

#include "app/host.h"

class QTableWidget;

namespace kuvane::ui {

// A report as a table of two columns, item and value, under a heading, closed with OK.
class ReportDialog : public QDialog {
  Q_OBJECT
 public:
  ReportDialog(std::string_view caption, std::string_view heading,
               const std::vector<ReportRow>& rows, QWidget* parent = nullptr);

  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_ = nullptr;
};

}  // namespace kuvane::ui
