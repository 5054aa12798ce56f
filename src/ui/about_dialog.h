#pragma once

#include <optional>
#include <string>

#include "ui/dialog_base.h"

namespace kuvane::ui {

// The About box: the version and the free memory and disk space.
class AboutDialog : public DialogBase {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;

 private:
  QLabel* memory_ = nullptr;
  QLabel* disk_ = nullptr;
};

// The memory the system can still give to programs, in bytes; empty when it cannot be read.
std::optional<unsigned long long> AvailableMemoryBytes();
// The space an ordinary user can still write on the file system of `directory`, in bytes.
std::optional<unsigned long long> AvailableDiskBytes(const char* directory);

// "%lu KB 使用可能" for a number of bytes, truncated to whole kilobytes.
std::string FormatKilobytes(unsigned long long bytes);
// The disk line: FormatKilobytes, or "使用可能スペースなし" when the query failed.
std::string FormatDiskSpace(std::optional<unsigned long long> bytes);

}  // namespace kuvane::ui
