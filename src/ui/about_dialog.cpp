#include "ui/about_dialog.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <QFrame>
#include <QLabel>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kuvane_version.h"
#include "ui/toolbar_images.h"

namespace kuvane::ui {

std::optional<unsigned long long> AvailableMemoryBytes() {
  // MemAvailable is what the kernel estimates programs can still have without swapping; older
  // kernels lack it, and then the free memory stands in.
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    unsigned long long kilobytes = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kilobytes) == 1)
      return kilobytes * 1024ULL;
  }
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return std::nullopt;
  return static_cast<unsigned long long>(info.freeram) * info.mem_unit;
}

std::optional<unsigned long long> AvailableDiskBytes(const char* directory) {
  struct statvfs fs {};
  if (statvfs(directory, &fs) != 0) return std::nullopt;
  return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

std::string FormatKilobytes(unsigned long long bytes) {
  char text[80];
  std::snprintf(text, sizeof text, "%lu KB 使用可能", static_cast<unsigned long>(bytes / 1024));
  return text;
}

std::string FormatDiskSpace(std::optional<unsigned long long> bytes) {
  return bytes ? FormatKilobytes(*bytes) : std::string("使用可能スペースなし");
}

AboutDialog::AboutDialog(QWidget* parent)
    : DialogBase(parent,
                 {"KUVANE for Windows3.1 のﾊﾞｰｼﾞｮﾝ情報", kFaceGothic, 12, 40, 24, 172, 71}) {
  QLabel* icon = AddLabel("icon2", "", 7, 7, 20, 20);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  const std::string product = "KUVANE  Ver." + std::to_string(KUVANE_VERSION_MAJOR) + "." +
                              std::to_string(KUVANE_VERSION_MINOR);
  AddLabel("product", product.c_str(), 34, 8, 96, 9);
  AddLabel("notice", "Shift-JIS 正規化ツール", 34, 20, 96, 9);
  AddButton(kOk, "OK", 134, 6, 32, 14, true);
  auto* rule = new QFrame(this);
  rule->setObjectName("rule");
  rule->setFrameShape(QFrame::NoFrame);
  rule->setAutoFillBackground(true);
  QPalette black = rule->palette();
  black.setColor(QPalette::Window, Qt::black);
  rule->setPalette(black);
  Place(rule, 7, 34, 158, 1);
  rule->setFixedHeight(1);
  AddLabel("label_mem", "Free Mem.:", 10, 42, 40, 9);
  AddLabel("label_disk", "Free Disk:", 10, 55, 40, 9);
  memory_ = AddLabel("126", "(Avail Mem)", 55, 42, 110, 9);
  disk_ = AddLabel("125", "(Disc Space)", 55, 55, 110, 9);
  memory_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  disk_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void AboutDialog::OnInitDialog() {
  const std::optional<unsigned long long> memory = AvailableMemoryBytes();
  memory_->setText(QString::fromStdString(FormatKilobytes(memory.value_or(0))));
  disk_->setText(QString::fromStdString(FormatDiskSpace(AvailableDiskBytes("."))));
}

}  // namespace kuvane::ui
