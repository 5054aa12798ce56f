#include "ui/kuvane_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/command.h"
#include "app/texts.h"
#include "ui/sjis_text.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk.h"
#include "workfiles/file_commands.h"
#include "workfiles/viewer_index.h"

namespace kuvane::ui {

namespace {

std::string FormatLine(const char* format, std::int64_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<long long>(value));
  return text;
}

}  // namespace

QFont CKuvaneView::DisplayFont() {
  QFont font(QStringLiteral("system"));
  font.setPixelSize(CKuvaneView::kFontHeight);
  font.setFixedPitch(true);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

namespace {

// The text of a row: the chunk up to its first NUL, without its final newline.
std::string_view RowText(std::string_view chunk) {
  const std::size_t nul = chunk.find('\0');
  if (nul != std::string_view::npos) chunk = chunk.substr(0, nul);
  if (!chunk.empty() && chunk.back() == '\n') chunk.remove_suffix(1);
  return chunk;
}

// One row in one tabbed output: each tab byte advances to the next multiple of `tab_stop`.
// A tab byte is never the trail byte of a double-byte character, so the bytes can be split
// at tabs before decoding.
void DrawTabbedRow(QPainter& painter, const QFontMetrics& metrics, int baseline,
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
    x = (x / tab_stop + 1) * tab_stop;
    text.remove_prefix(tab + 1);
  }
}

}  // namespace

CKuvaneView::CKuvaneView(Host& host, PrivateProfile& profile, QWidget* parent)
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

void CKuvaneView::OnDestroy(const WindowRect& window) {
  RemoveWorkFiles(host_, files_);
  try {
    SaveSettings(profile_, settings_, window);
  } catch (const std::exception&) {
    ReportFailure(host_, texts::kInternalError);
  }
}

void CKuvaneView::RepaintAll() { host_.RequestRepaint(true); }

void CKuvaneView::paintEvent(QPaintEvent* /*event*/) {
  tab_stop_pixels_ = static_cast<std::int16_t>(EffectiveTabWidth(settings_.TabWidth) * 8);
  QPainter painter(this);
  painter.setFont(DisplayFont());
  painter.setPen(palette().color(QPalette::WindowText));
  const std::int64_t top = files_.ShownTopLine();
  host_.SetStatusPane(1, FormatLine("Bottom Line=%lld", files_.ShownLineCount()));
  host_.SetStatusPane(2, FormatLine("Top Line=%lld", top));
  if (!files_.m_bLoaded) return;
  lines_per_page_ = static_cast<std::int16_t>(std::max(height() / RowHeight, 0));
  const std::string& path =
      files_.m_bShowConverted ? files_.m_strCurrentWork : files_.m_strSourcePath;
  try {
    PaintRows(painter, path, top);
  } catch (const std::exception&) {
    // The file on display is gone, moved or unreadable: the rows drawn so far stay, and the
    // next change of the view tries again.
  }
}

void CKuvaneView::PaintRows(QPainter& painter, const std::string& path, std::int64_t top) {
  FileReader reader(path, Mode::Text);
  if (SeekToChunk(reader, path, top) < top) return;
  const QFontMetrics metrics(painter.font());
  Chunk chunk;
  for (int row = 0; row <= lines_per_page_; ++row) {
    if (!ReadChunk(reader, chunk)) break;
    DrawTabbedRow(painter, metrics, row * RowHeight + metrics.ascent(), RowText(chunk.view()),
                  tab_stop_pixels_);
  }
}

void CKuvaneView::keyPressEvent(QKeyEvent* event) {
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
      top = std::max<std::int64_t>(files_.ShownLineCount() - lines_per_page_, 0);
      RepaintAll();
      break;
    case Qt::Key_PageDown:
      top = 0;
      RepaintAll();
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kuvane::ui
