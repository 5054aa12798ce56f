#include "ui/toolbar_images.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace kuvane::ui {

namespace {

const QColor kInk(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kRed(192, 0, 0);
const QColor kGreen(0, 112, 0);
const QColor kYellow(255, 224, 96);
const QColor kPaper(255, 255, 255);

void Page(QPainter& p, const QColor& fill = kPaper) {
  p.setPen(kInk);
  p.setBrush(fill);
  p.drawPolygon(
      QPolygon({QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 14), QPoint(2, 14)}));
  p.drawLine(10, 0, 10, 3);
  p.drawLine(10, 3, 13, 3);
}

void Text(QPainter& p, const QRect& box, const QString& text, int pixel_size,
          const QColor& colour = kInk, bool bold = false) {
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

void Arrow(QPainter& p, int x1, int y, int x2, const QColor& colour) {
  p.setPen(colour);
  p.drawLine(x1, y, x2, y);
  const int d = x2 > x1 ? -1 : 1;
  p.drawLine(x2, y, x2 + 2 * d, y - 2);
  p.drawLine(x2, y, x2 + 2 * d, y + 2);
}

void Floppy(QPainter& p) {
  p.setPen(kInk);
  p.setBrush(kNavy);
  p.drawRect(1, 1, 13, 13);
  p.setBrush(kPaper);
  p.drawRect(4, 1, 7, 5);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(4, 9, 7, 5);
}

void List(QPainter& p, const QString& number) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawRect(0, 1, 10, 13);
  for (int y = 4; y <= 11; y += 3) p.drawLine(2, y, 8, y);
  p.setPen(QPen(kRed, 2));
  p.drawLine(3, 7, 7, 7);
  Text(p, QRect(9, 3, 7, 11), number, 10, kNavy, true);
}

void Draw(QPainter& p, int index) {
  switch (index) {
    case 0: {  // open: a folder
      p.setPen(kInk);
      p.setBrush(kYellow);
      p.drawPolygon(QPolygon({QPoint(0, 3), QPoint(5, 3), QPoint(6, 5), QPoint(13, 5),
                              QPoint(13, 13), QPoint(0, 13)}));
      p.setBrush(QColor(224, 176, 32));
      p.drawPolygon(QPolygon({QPoint(2, 7), QPoint(15, 7), QPoint(13, 13), QPoint(0, 13)}));
      break;
    }
    case 1:  // save: a disk
      Floppy(p);
      break;
    case 2:  // save as: a disk and a pen
      Floppy(p);
      p.setPen(QPen(kRed, 2));
      p.drawLine(9, 13, 15, 7);
      break;
    case 3:  // full/half width
      Text(p, QRect(0, 0, 10, 15), QStringLiteral("全"), 10, kNavy);
      Text(p, QRect(9, 3, 7, 12), QStringLiteral("ｱ"), 10, kRed);
      break;
    case 4:  // half-width symbols
      Text(p, QRect(0, 0, 16, 15), QStringLiteral("#$"), 10, kNavy, true);
      break;
    case 5:  // letter case
      Text(p, QRect(0, 0, 9, 15), QStringLiteral("A"), 11, kNavy, true);
      Text(p, QRect(8, 2, 8, 13), QStringLiteral("a"), 10, kRed, true);
      break;
    case 6:  // katakana/hiragana
      Text(p, QRect(0, 0, 8, 15), QStringLiteral("ア"), 8, kNavy);
      Text(p, QRect(8, 0, 8, 15), QStringLiteral("あ"), 8, kRed);
      break;
    case 7:  // tab to spaces
      Arrow(p, 1, 4, 12, kNavy);
      p.setPen(kNavy);
      p.drawLine(13, 1, 13, 7);
      p.setPen(kInk);
      for (int x = 1; x <= 13; x += 3) p.drawPoint(x, 12);
      break;
    case 8:  // tab to comma
      Arrow(p, 0, 7, 9, kNavy);
      Text(p, QRect(9, 0, 7, 15), QStringLiteral(","), 14, kRed, true);
      break;
    case 9:  // comma to tab
      Text(p, QRect(0, 0, 6, 15), QStringLiteral(","), 14, kRed, true);
      Arrow(p, 6, 7, 15, kNavy);
      break;
    case 10: {  // file cipher: a padlock
      p.setPen(QPen(kInk, 2));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRect(4, 1, 8, 9), 0, 180 * 16);
      p.setPen(kInk);
      p.setBrush(kYellow);
      p.drawRect(2, 6, 11, 8);
      p.drawPoint(7, 10);
      break;
    }
    case 11:  // empty-line deletion
      Page(p);
      Text(p, QRect(2, 1, 11, 13), QStringLiteral("↵"), 9, kNavy);
      p.setPen(QPen(kRed, 2));
      p.drawLine(4, 12, 14, 2);
      break;
    case 12:  // blank-line deletion
      Page(p);
      p.setPen(kNavy);
      p.drawLine(4, 10, 4, 12);
      p.drawLine(4, 12, 10, 12);
      p.drawLine(10, 12, 10, 10);
      p.setPen(QPen(kRed, 2));
      p.drawLine(4, 8, 14, 0);
      break;
    case 13:  // deletion list 1
      List(p, QStringLiteral("1"));
      break;
    case 14:  // deletion list 2
      List(p, QStringLiteral("2"));
      break;
    case 15:  // show converted
      Page(p);
      Text(p, QRect(2, 2, 11, 12), QStringLiteral("変"), 9, kRed);
      break;
    case 16:  // show source
      Page(p);
      Text(p, QRect(2, 2, 11, 12), QStringLiteral("元"), 9, kNavy);
      break;
    case 17:  // go to top
      p.setPen(kGreen);
      p.drawLine(2, 1, 13, 1);
      p.setBrush(kGreen);
      p.drawPolygon(QPolygon({QPoint(7, 3), QPoint(13, 9), QPoint(2, 9)}));
      p.drawRect(6, 9, 3, 4);
      break;
    case 18:  // go to the last line
      p.setPen(kGreen);
      p.drawLine(2, 13, 13, 13);
      p.setBrush(kGreen);
      p.drawPolygon(QPolygon({QPoint(7, 11), QPoint(13, 5), QPoint(2, 5)}));
      p.drawRect(6, 1, 3, 4);
      break;
    case 19:  // tab width: a ruler
      p.setPen(kInk);
      p.setBrush(kYellow);
      p.drawRect(0, 8, 15, 5);
      for (int x = 2; x < 15; x += 4) p.drawLine(x, 8, x, 10);
      Arrow(p, 2, 4, 13, kNavy);
      break;
    case 20:  // about
      p.setPen(kInk);
      p.setBrush(kYellow);
      p.drawEllipse(1, 0, 13, 13);
      Text(p, QRect(1, 0, 14, 14), QStringLiteral("?"), 11, kNavy, true);
      break;
    case 21:  // exit: an open door
      p.setPen(kInk);
      p.setBrush(QColor(160, 96, 32));
      p.drawRect(3, 1, 8, 13);
      p.setBrush(kPaper);
      p.drawPolygon(QPolygon({QPoint(11, 1), QPoint(14, 3), QPoint(14, 14), QPoint(11, 14)}));
      p.drawPoint(9, 8);
      break;
    default:
      break;
  }
}

}  // namespace

QImage ToolbarImage(int index) {
  QImage image(kToolbarImageWidth, kToolbarImageHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Draw(painter, index);
  return image;
}

QIcon ProgramIcon() {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(4, 2, 22, 28);
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kRed);
  p.drawText(QRect(4, 2, 22, 16), Qt::AlignCenter, QStringLiteral("あ"));
  p.setPen(kNavy);
  p.drawText(QRect(4, 15, 22, 15), Qt::AlignCenter, QStringLiteral("ｱ"));
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace kuvane::ui
