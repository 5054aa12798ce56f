#pragma once

// The view: shows the current result or the source file read-only from a top line, and moves
// that line with the arrow, page, Home and End keys, the mouse wheel and the scroll bars. Whole
// rows can be selected with the mouse and copied. It holds the program's state, the WorkFileSet
// and the ConversionSettings, which the commands work on.

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/host.h"
#include "app/settings.h"
#include "platform/profile.h"
#include "workfiles/byte_stream.h"
#include "workfiles/work_file_set.h"

class QScrollBar;

namespace kuvane::ui {

class KuvaneView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int RowHeight = 16;
  static constexpr int kFontHeight = 11;
  // One step of horizontal scrolling, in pixels: a column of the tab stops.
  static constexpr int kColumnPixels = 8;

  // The font every repaint draws with: fixed pitch, sans-serif, kFontHeight pixels, in the face
  // "system" maps to.
  static QFont DisplayFont();

  // Reads the ConversionSettings from `profile`.
  KuvaneView(Host& host, PrivateProfile& profile, QWidget* parent);

  // Shut-down: removes the work files, then writes the settings and `window`, the main window's
  // outer rectangle, unless `keep_profile` (a profile that could not be read is never written).
  // A failure to write is reported; the program still ends.
  void OnDestroy(const WindowRect& window, bool keep_profile = false);

  WorkFileSet& files() { return files_; }
  const WorkFileSet& files() const { return files_; }
  ConversionSettings& settings() { return settings_; }
  std::int16_t LinesPerPage() const { return lines_per_page_; }
  std::int16_t TabStopPixels() const { return tab_stop_pixels_; }

  // The scroll bars beside the view, which it keeps in step with the top line and the
  // horizontal offset, and follows when the user drags them.
  void SetScrollBars(QScrollBar* vertical, QScrollBar* horizontal);
  int HorizontalOffset() const { return x_offset_; }

  // The selected rows of the display on show, first and last included.
  struct RowRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
  };
  std::optional<RowRange> Selection() const;
  void SelectRows(std::int64_t anchor, std::int64_t end);
  void ClearSelection();
  // The selected rows as text, each row that ends a line with its newline.
  QString SelectedText() const;
  // Marks `row` and brings it into view.
  void ShowRow(std::int64_t row);
  // The lines of the file on display, counted once for each version of the file.
  std::int64_t LineCountShown();
  // Makes `row` the top line and marks it.
  void ShowRowAtTop(std::int64_t row);
  // "行 N / M": line N of the M lines of the file on display is at the top, counted from 1.
  static std::string LinePaneText(std::int64_t line, std::int64_t lines);
  // The top line of the last page, as Page Up and the go-to-last command reach it.
  std::int64_t LastPageTop() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void PaintRows(class QPainter& painter, const FileToRead& file, std::int64_t top);
  void RepaintAll();
  void ScrollRows(std::int64_t rows);
  void ScrollColumns(int pixels);
  void SyncScrollBars();
  std::int64_t RowAt(int y);
  FileToRead ShownFile() const;

  Host& host_;
  PrivateProfile& profile_;
  WorkFileSet files_;
  ConversionSettings settings_;
  std::int16_t lines_per_page_ = 0;
  std::int16_t tab_stop_pixels_ = 0;

  QScrollBar* vertical_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  std::int64_t bar_rows_ = 0;  // the top line the vertical bar's maximum stands for
  int x_offset_ = 0;
  int widest_row_ = 0;  // of the rows drawn last
  QPoint wheel_rest_;   // wheel turns of less than a notch, kept for the next event

  struct Selected {
    bool converted = true;  // the display it belongs to
    std::int64_t anchor = 0;
    std::int64_t end = 0;
  };
  std::optional<Selected> selection_;

  // The line count of the file on display as it was when counted.
  struct CountedLines {
    std::string path;
    FileIdentity identity;
    std::int64_t lines = 0;
  };
  std::optional<CountedLines> counted_lines_;
};

}  // namespace kuvane::ui
