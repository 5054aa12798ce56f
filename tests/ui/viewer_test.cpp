// The viewer: what a repaint draws from the file on display.

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <filesystem>

#include "ui/command_table.h"
#include "ui/kuvane_view.h"
#include "ui/sjis_text.h"
#include "ui_test_support.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

// A malformed byte costs one U+FFFD and decoding resumes at the very next byte: in 61 81 20 62
// just the 81 is replaced, and the space and the b survive. Some literals are split because a hex
// escape would otherwise swallow a following letter that is a hex digit, such as b.
TEST(DecodeRow, MarksMalformedBytesAndKeepsTheRestOfTheRow) {
  struct Case {
    std::string bytes;
    std::u16string shown;
  };
  for (const Case& c : {
           Case{"abc", u"abc"},
           Case{"\x82\xA0\x83\x41", u"あア"},
           Case{"\xB1\xDE", u"ｱﾞ"},
           Case{"a\x80"
                "b",
                u"a\uFFFDb"},
           Case{"a\xFD"
                "bc",
                u"a\uFFFDbc"},
           Case{"a\x81\x20"
                "b",
                u"a\uFFFD b"},           // a lead byte whose trail byte is no trail byte
           Case{"ab\x83", u"ab\uFFFD"},  // a chunk that ends inside a character
           Case{"\\~", u"\\~"},
       })
    EXPECT_EQ(DecodeRow(c.bytes), QString::fromStdU16String(c.shown)) << c.bytes;
}

TEST(DisplayFont, IsTheFixedPitchGothicElevenPixelsHigh) {
  EnsureApplication();
  const QFontInfo font(KuvaneView::DisplayFont());
  EXPECT_EQ(font.family().toStdString(), "IPAGothic");
  EXPECT_EQ(font.pixelSize(), 11);
  // Fixed pitch: every half-width glyph is as wide as every other.
  const QFontMetrics metrics(KuvaneView::DisplayFont());
  const int half = metrics.horizontalAdvance(QLatin1Char('i'));
  for (const char16_t* text : {u"W", u"ｱ", u" "})
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromStdU16String(text)), half);
}

class ViewerTest : public FrameTest {
 protected:
  QImage Shot() {
    Settle();
    return view().grab().toImage();
  }
  // The leftmost column of row `row` with a pixel that is not the background, -1 for none.
  static int FirstInk(const QImage& image, int row) {
    for (int x = 0; x < image.width(); ++x)
      for (int y = row * KuvaneView::RowHeight; y < (row + 1) * KuvaneView::RowHeight; ++y)
        if (QColor(image.pixel(x, y)).lightness() < 128) return x;
    return -1;
  }
  static QImage Row(const QImage& image, int row) {
    return image.copy(0, row * KuvaneView::RowHeight, image.width(), KuvaneView::RowHeight);
  }
};

TEST_F(ViewerTest, TabStopsFollowTheTabWidthAtTheNextRepaint) {
  StartFrame();
  // The second line starts with a tab, so its first ink marks the first tab stop. At 8 pixels a
  // column, width 4 puts the x within 32 to 39 and width 8 within 64 to 71.
  Open(files.Write("a.txt", "x\r\n\tx\r\n"));
  QImage image = Shot();
  EXPECT_GE(FirstInk(image, 0), 0);
  EXPECT_LT(FirstInk(image, 0), 8);
  EXPECT_GE(FirstInk(image, 1), 32) << "tab width 4: a stop every 32 pixels";
  EXPECT_LT(FirstInk(image, 1), 40);

  ModalScript script;
  script.Then([](QDialog& dialog) {
    Click(dialog, "116");  // ×８
    Click(dialog, "1");
  });
  Trigger(ID_TAB_WIDTH);
  EXPECT_EQ(view().settings().TabWidth, 8);
  image = Shot();
  EXPECT_GE(FirstInk(image, 1), 64);
  EXPECT_LT(FirstInk(image, 1), 72);
}

TEST_F(ViewerTest, ARowEndsAtItsFirstNulByte) {
  StartFrame();
  {
    ModalScript script;
    script.PickFile(files.Write("a.txt", std::string("abc\0xyz\r\nnext\r\n", 15)));
    script.Press(QMessageBox::Yes);  // open it as text all the same
    Trigger(ID_FILE_OPEN);
  }
  const QImage with_nul = Row(Shot(), 0);
  Open(files.Write("b.txt", "abc\r\nnext\r\n"));
  EXPECT_EQ(Row(Shot(), 0), with_nul);
}

TEST_F(ViewerTest, ATopLineAtTheLineCountShowsNoRow) {
  StartFrame();
  Open(files.Write("a.txt", "abc\r\ndef\r\n"));
  // Proves that the second row is drawn to begin with, so that the blank row below comes from
  // scrolling.
  ASSERT_GE(FirstInk(Shot(), 1), 0);
  QTest::keyClick(&view(), Qt::Key_Down);
  QTest::keyClick(&view(), Qt::Key_Down);
  const QImage image = Shot();
  EXPECT_EQ(FirstInk(image, 0), -1);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=2");
}

// The viewer reads the work file through the descriptor it was created with: a name removed, or
// another file put at it, changes nothing on display.
TEST_F(ViewerTest, ARepaintAfterTheWorkFileNameWasReplacedShowsTheResult) {
  StartFrame();
  Open(files.Write("a.txt", "abc\r\n"));
  const QImage shown = Row(Shot(), 0);
  ASSERT_GE(FirstInk(Shot(), 0), 0);
  std::filesystem::remove(view().files().current_work);
  ModalScript script;  // no message
  EXPECT_EQ(Row(Shot(), 0), shown);
  files.Write("other.txt", "xyz\r\nmore\r\n");
  std::filesystem::create_symlink(files.File("other.txt"), view().files().current_work);
  view().update();
  const QImage image = Shot();
  EXPECT_EQ(Row(image, 0), shown);
  EXPECT_EQ(FirstInk(image, 1), -1) << "no second row: the other file is not read";
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=1");
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=0");
  // The source display is still there to be shown.
  Trigger(ID_VIEW_SOURCE);
  EXPECT_GE(FirstInk(Shot(), 0), 0);
  EXPECT_TRUE(script.shown.empty());
  std::filesystem::remove(view().files().current_work);  // the link, not the window's file
}

}  // namespace
}  // namespace kuvane::testing
