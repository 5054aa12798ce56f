#include "ui/kuvane_view.h"

#include <sys/stat.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>

#include "app/command.h"
#include "app/texts.h"
#include "commands/file_commands.h"
#include "ui/row_reader.h"
#include "ui/sjis_text.h"
#include "workfiles/viewer_index.h"
#include "workfiles/work_file_claim.h"

namespace kuvane::ui {

namespace {

std::string FormatLine(const char* format, std::int64_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<long long>(value));
  return text;
}

// One row in one tabbed output: each tab byte advances to the next multiple of `tab_stop`.
// A tab byte is never part of a double-byte character, so the bytes can be split at tabs
// before decoding. Returns where the row ends.
int DrawTabbedRow(QPainter& painter, const QFontMetrics& metrics, int baseline,
                  std::string_view text, int tab_stop) {
  int x = 0;
  while (true) {
    const std::size_t tab = text.find('\t');
    const std::string_view run = text.substr(0, tab);
    if (!run.empty()) {
      const QString shown = DecodeRow(run);
      painter.drawText(x, baseline, shown);
      x += metrics.horizontalAdvance(shown);
    }
    if (tab == std::string_view::npos) break;
    // The tab moves on even from an exact stop: with a stop of 32, x = 40 and x = 32 both go to
    // 64. A tab_stop of zero would divide by zero.
    x = (x / tab_stop + 1) * tab_stop;
    text.remove_prefix(tab + 1);
  }
  return x;
}

// A scroll bar counts in int: a longer file is shown to scale.
int ToBar(std::int64_t value, std::int64_t maximum) {
  if (maximum <= INT_MAX) return static_cast<int>(value);
  // With a maximum of twice INT_MAX, row 1001 becomes bar value 500, and FromBar turns that into
  // row 1000. A round trip can thus lose rows, which is why SyncScrollBars must not let the bar
  // write its value back.
  return static_cast<int>(static_cast<long double>(value) * INT_MAX / maximum);
}
std::int64_t FromBar(int value, std::int64_t maximum) {
  if (maximum <= INT_MAX) return value;
  return static_cast<std::int64_t>(static_cast<long double>(value) * maximum / INT_MAX);
}

}  // namespace

QFont KuvaneView::DisplayFont() {
  QFont font(QStringLiteral("system"));
  font.setPixelSize(KuvaneView::kFontHeight);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

KuvaneView::KuvaneView(Host& host, PrivateProfile& profile, QWidget* parent)
    : QWidget(parent), host_(host), profile_(profile) {
  setObjectName(QStringLiteral("view"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  LoadSettings(profile_, settings_);
}

void KuvaneView::OnDestroy(const WindowRect& window, bool keep_profile) {
  RemoveWorkFiles(host_, files_);
  if (keep_profile) return;
  try {
    SaveSettings(profile_, settings_, window);
  } catch (const std::exception&) {
    ReportFailure(host_, texts::kInternalError);
  }
}

void KuvaneView::SetScrollBars(QScrollBar* vertical, QScrollBar* horizontal) {
  vertical_ = vertical;
  horizontal_ = horizontal;
  connect(vertical_, &QScrollBar::valueChanged, this, [this](int value) {
    files_.ShownTopLine() =
        std::clamp<std::int64_t>(FromBar(value, bar_rows_), 0, files_.ShownLineCount());
    RepaintAll();
  });
  connect(horizontal_, &QScrollBar::valueChanged, this, [this](int value) {
    x_offset_ = std::max(value, 0);
    RepaintAll();
  });
  SyncScrollBars();
}

void KuvaneView::SyncScrollBars() {
  const std::int64_t top = files_.ShownTopLine();
  if (vertical_ != nullptr) {
    const QSignalBlocker quiet(vertical_);
    bar_rows_ = files_.loaded ? std::max(LastPageTop(), top) : 0;
    vertical_->setRange(0, ToBar(bar_rows_, bar_rows_));
    vertical_->setPageStep(std::max<int>(lines_per_page_, 1));
    vertical_->setValue(ToBar(top, bar_rows_));
  }
  if (horizontal_ != nullptr) {
    const QSignalBlocker quiet(horizontal_);
    const int limit = files_.loaded ? std::max(widest_row_ - width(), x_offset_) : 0;
    if (!files_.loaded) x_offset_ = 0;
    horizontal_->setRange(0, std::max(limit, 0));
    horizontal_->setPageStep(std::max(width(), 1));
    horizontal_->setSingleStep(kColumnPixels);
    horizontal_->setValue(x_offset_);
  }
}

void KuvaneView::RepaintAll() { host_.RequestRepaint(true); }

FileToRead KuvaneView::ShownFile() const {
  return FileToReadOf(files_, files_.show_converted ? files_.current_work : files_.source_path);
}

std::int64_t KuvaneView::LastPageTop() const {
  return std::max<std::int64_t>(files_.ShownLineCount() - lines_per_page_, 0);
}

void KuvaneView::paintEvent(QPaintEvent* /*event*/) {
  tab_stop_pixels_ = static_cast<std::int16_t>(EffectiveTabWidth(settings_.TabWidth) * 8);
  QPainter painter(this);
  painter.setFont(DisplayFont());
  painter.setPen(palette().color(QPalette::WindowText));
  const std::int64_t top = files_.ShownTopLine();
  host_.SetStatusPane(1, FormatLine("Bottom Line=%lld", files_.ShownLineCount()));
  host_.SetStatusPane(2, FormatLine("Top Line=%lld", top));
  if (!files_.loaded) host_.SetStatusPane(3, LinePaneText(0, 0));
  if (files_.loaded) {
    try {
      const std::int64_t lines = LineCountShown();
      host_.SetStatusPane(3, LinePaneText(LineOfChunk(ShownFile(), top), lines));
    } catch (const std::exception&) {
      // As below: the file on display cannot be read now; the next change tries again.
    }
    lines_per_page_ = static_cast<std::int16_t>(std::clamp(height() / RowHeight, 0, 0x7FFF));
    try {
      PaintRows(painter, ShownFile(), top);
    } catch (const std::exception&) {
      // The file on display is gone, moved or unreadable: the rows drawn so far stay, and the
      // next change of the view tries again.
    }
  }
  SyncScrollBars();
}

void KuvaneView::PaintRows(QPainter& painter, const FileToRead& file, std::int64_t top) {
  RowReader reader(file);
  if (!reader.Seek(top)) return;
  const QFontMetrics metrics(painter.font());
  const std::optional<RowRange> selected = Selection();
  const QColor text = palette().color(QPalette::WindowText);
  painter.translate(-x_offset_, 0);
  widest_row_ = 0;
  RowReader::Row row;
  for (int shown = 0; shown <= lines_per_page_; ++shown) {
    if (!reader.Next(row)) break;
    const std::int64_t number = top + shown;
    const int y = shown * RowHeight;
    const bool marked = selected && number >= selected->first && number <= selected->last;
    if (marked) {
      painter.fillRect(QRect(x_offset_, y, width(), RowHeight),
                       palette().color(QPalette::Highlight));
      painter.setPen(palette().color(QPalette::HighlightedText));
    }
    widest_row_ = std::max(widest_row_, DrawTabbedRow(painter, metrics, y + metrics.ascent(),
                                                      row.bytes, tab_stop_pixels_));
    if (marked) painter.setPen(text);
  }
}

void KuvaneView::ScrollRows(std::int64_t rows) {
  std::int64_t& top = files_.ShownTopLine();
  const std::int64_t moved = rows < 0 ? std::max<std::int64_t>(top + rows, 0)
                                      : std::min(top + rows, std::max(LastPageTop(), top));
  if (moved == top) return;
  top = moved;
  RepaintAll();
}

void KuvaneView::ScrollColumns(int pixels) {
  const int limit = std::max(widest_row_ - width(), 0);
  const int moved = pixels < 0 ? std::max(x_offset_ + pixels, 0)
                               : std::min(x_offset_ + pixels, std::max(limit, x_offset_));
  if (moved == x_offset_) return;
  x_offset_ = moved;
  RepaintAll();
}

void KuvaneView::keyPressEvent(QKeyEvent* event) {
  std::int64_t& top = files_.ShownTopLine();
  switch (event->key()) {
    case Qt::Key_Up:
      if (top - 1 < 0) {
        host_.Beep();
        top = 0;
      } else {
        --top;
        scroll(0, RowHeight);
      }
      break;
    case Qt::Key_Down:
      if (top + 1 > files_.ShownLineCount()) {
        host_.Beep();
        top = files_.ShownLineCount();
      } else {
        ++top;
        scroll(0, -RowHeight);
      }
      break;
    case Qt::Key_PageUp:
      ScrollRows(-std::max<std::int64_t>(lines_per_page_, 1));
      break;
    case Qt::Key_PageDown:
      ScrollRows(std::max<std::int64_t>(lines_per_page_, 1));
      break;
    case Qt::Key_End:  // with Ctrl or without
      top = LastPageTop();
      RepaintAll();
      break;
    case Qt::Key_Home:
      top = 0;
      RepaintAll();
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

void KuvaneView::wheelEvent(QWheelEvent* event) {
  QPoint delta = event->angleDelta();
  // Shift turns the wheel sideways where the system has not done so already.
  if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = QPoint(delta.y(), 0);
  wheel_rest_ += delta;
  constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
  const int rows = wheel_rest_.y() / kNotch;
  const int columns = wheel_rest_.x() / kNotch;
  wheel_rest_ -= QPoint(columns * kNotch, rows * kNotch);
  const int lines = QApplication::wheelScrollLines();
  if (rows != 0) ScrollRows(-static_cast<std::int64_t>(rows) * lines);
  if (columns != 0) ScrollColumns(-columns * lines * kColumnPixels);
  event->accept();
}

std::int64_t KuvaneView::RowAt(int y) {
  const int step = y >= 0 ? y / RowHeight : (y - RowHeight + 1) / RowHeight;
  return files_.ShownTopLine() + step;
}

void KuvaneView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || !files_.loaded || files_.ShownLineCount() == 0) return;
  const std::int64_t row = std::clamp<std::int64_t>(RowAt(event->position().toPoint().y()), 0,
                                                    files_.ShownLineCount() - 1);
  const std::optional<RowRange> selected = Selection();
  if ((event->modifiers() & Qt::ShiftModifier) && selected)
    SelectRows(selection_->anchor, row);
  else
    SelectRows(row, row);
}

void KuvaneView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !Selection()) return;
  const int y = event->position().toPoint().y();
  // Dragging past an edge scrolls a row at a time.
  if (y < 0) ScrollRows(-1);
  if (y >= height()) ScrollRows(1);
  const std::int64_t last_shown = files_.ShownTopLine() + std::max<int>(lines_per_page_, 1) - 1;
  const std::int64_t row =
      std::clamp<std::int64_t>(std::clamp(RowAt(y), files_.ShownTopLine(), last_shown),
                               std::int64_t{0}, files_.ShownLineCount() - 1);
  SelectRows(selection_->anchor, row);
}

std::optional<KuvaneView::RowRange> KuvaneView::Selection() const {
  if (!selection_ || selection_->converted != files_.show_converted || !files_.loaded)
    return std::nullopt;
  return RowRange{std::min(selection_->anchor, selection_->end),
                  std::max(selection_->anchor, selection_->end)};
}

void KuvaneView::SelectRows(std::int64_t anchor, std::int64_t end) {
  selection_ = Selected{files_.show_converted, anchor, end};
  RepaintAll();
}

void KuvaneView::ClearSelection() {
  if (!selection_) return;
  selection_.reset();
  RepaintAll();
}

QString KuvaneView::SelectedText() const {
  const std::optional<RowRange> selected = Selection();
  if (!selected) return {};
  RowReader reader(ShownFile());
  if (!reader.Seek(selected->first)) return {};
  std::string bytes;
  RowReader::Row row;
  for (std::int64_t k = selected->first; k <= selected->last && reader.Next(row); ++k) {
    bytes += row.bytes;
    if (row.ends_line) bytes += '\n';
  }
  return SjisToQString(bytes);
}

std::string KuvaneView::LinePaneText(std::int64_t line, std::int64_t lines) {
  // A top line past the last row stands at the last line; an empty file has none.
  const std::int64_t shown = lines == 0 ? 0 : std::min(line + 1, lines);
  return "行 " + std::to_string(shown) + " / " + std::to_string(lines);
}

std::int64_t KuvaneView::LineCountShown() {
  const FileToRead file = ShownFile();
  const std::string& path = file.path;
  // The file read through the descriptor the window keeps is the one its identity is taken of.
  std::optional<FileIdentity> identity;
  struct stat info {};
  if (file.fd >= 0 ? ::fstat(file.fd, &info) == 0 : ::stat(path.c_str(), &info) == 0)
    identity = IdentityOf(info);
  if (counted_lines_ && identity && counted_lines_->path == path &&
      counted_lines_->identity == *identity)
    return counted_lines_->lines;
  // The identity is taken before the count: a file changed while it is counted is counted again.
  const std::int64_t lines = LineCount(file);
  if (identity) counted_lines_ = CountedLines{path, *identity, lines};
  return lines;
}

void KuvaneView::ShowRowAtTop(std::int64_t row) {
  files_.ShownTopLine() = row;
  SelectRows(row, row);
}

void KuvaneView::ShowRow(std::int64_t row) {
  std::int64_t& top = files_.ShownTopLine();
  if (row < top || row >= top + std::max<int>(lines_per_page_, 1)) top = row;
  SelectRows(row, row);
}

}  // namespace kuvane::ui
