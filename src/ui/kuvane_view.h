#pragma once

// The view: shows the current result or the source file read-only from a top line, and carries
// the handlers of every file, conversion, display and go-to command. It holds the program's
// state, the WorkFileSet and the ConversionSettings.

#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "app/host.h"
#include "platform/profile.h"
#include "app/settings.h"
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

  // Command handlers, each run through the one failure-reporting path.
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnWidthConvert();
  void OnSymbolConvert();
  void OnCaseConvert();
  void OnKanaConvert();
  void OnTabToSpace();
  void OnTabToComma();
  void OnCommaToTab();
  void OnFileCipher();
  void OnDeleteEmptyLines();
  void OnDeleteBlankLines();
  void OnDeleteByList1();
  void OnDeleteByList2();
  void OnViewConverted();
  void OnViewSource();
  void OnGotoTop();
  void OnGotoLast();
  void OnTabWidth();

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
  void Run(const std::function<void()>& command);
  void PaintRows(class QPainter& painter, const std::string& path, std::int64_t top);
  std::int64_t& TopLine();
  std::int64_t LineCount() const;
  void RepaintAll();

  Host& host_;
  PrivateProfile& profile_;
  WorkFileSet files_;
  ConversionSettings settings_;
  std::int16_t lines_per_page_ = 0;
  std::int16_t tab_stop_pixels_ = 0;
};

}  // namespace kuvane::ui
