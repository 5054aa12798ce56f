#pragma once

// The view: shows the current result or the source file read-only from a top line, and moves
// that line with the arrow and page keys. It holds the program's state, the WorkFileSet and the
// ConversionSettings, which the commands work on.

#include <QFont>
#include <QWidget>
#include <cstdint>

#include "app/host.h"
#include "app/settings.h"
#include "platform/profile.h"
#include "workfiles/work_file_set.h"

namespace kuvane::ui {

class CKuvaneView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int RowHeight = 16;
  static constexpr int kFontHeight = 11;

  // The font every repaint draws with: fixed pitch, sans-serif, kFontHeight pixels, in the face
  // "system" maps to.
  static QFont DisplayFont();

  // Reads the ConversionSettings from `profile`.
  CKuvaneView(Host& host, PrivateProfile& profile, QWidget* parent);

  // Shut-down: removes the work files, then writes the settings and `window`, the main window's
  // outer rectangle. A failure to write is reported; the program still ends.
  void OnDestroy(const WindowRect& window);

  WorkFileSet& files() { return files_; }
  const WorkFileSet& files() const { return files_; }
  ConversionSettings& settings() { return settings_; }
  std::int16_t LinesPerPage() const { return lines_per_page_; }
  std::int16_t TabStopPixels() const { return tab_stop_pixels_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PaintRows(class QPainter& painter, const std::string& path, std::int64_t top);
  void RepaintAll();

  Host& host_;
  PrivateProfile& profile_;
  WorkFileSet files_;
  ConversionSettings settings_;
  std::int16_t lines_per_page_ = 0;
  std::int16_t tab_stop_pixels_ = 0;
};

}  // namespace kuvane::ui
