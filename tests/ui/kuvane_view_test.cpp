// The viewer: what a repaint draws from the file on display, and moving through the text and
// taking from it: the wheel, the scroll bars, row selection and copy, finding and going to a row.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "ui/command_table.h"
#include "ui/kuvane_view.h"
#include "ui/sjis_text.h"
#include "ui_test_support.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class NavigationTest : public FrameTest {
 protected:
  std::int64_t Top() { return view().files().ShownTopLine(); }
  QScrollBar* Bar(const char* name) { return Control<QScrollBar>(*frame, name); }
  void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(10, 10);
    QWheelEvent event(at, view().mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view(), &event);
    Settle();
  }
  // Answers the next text dialog with `text`.
  static ModalScript::Step Answer(const QString& text) {
    return [text](QDialog& dialog) {
      auto* input = qobject_cast<QInputDialog*>(&dialog);
      ASSERT_NE(input, nullptr) << "expected a text dialog";
      input->setTextValue(text);
      input->accept();
    };
  }
  QPoint RowPoint(int row) { return QPoint(5, row * KuvaneView::RowHeight + 4); }
};

TEST_F(NavigationTest, TheWheelScrollsThreeRowsANotchAndStopsAtTheEnds) {
  StartFrame();
  Open(files.Write("a.txt", Lines(100)));
  const int per_page = view().LinesPerPage();
  ASSERT_GT(per_page, 3);
  Wheel(QPoint(0, -120));
  EXPECT_EQ(Top(), 3);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=3");
  // A touchpad's small turns add up to a notch.
  for (int i = 0; i < 4; ++i) Wheel(QPoint(0, -30));
  EXPECT_EQ(Top(), 6);
  Wheel(QPoint(0, 120 * 3));
  EXPECT_EQ(Top(), 0) << "no further than the first row";
  Wheel(QPoint(0, -120 * 100));
  EXPECT_EQ(Top(), 100 - per_page) << "no further than the last page";
  EXPECT_EQ(frame->host().beeps(), 0);
}

TEST_F(NavigationTest, TheVerticalBarShowsThePlaceAndDraggingItMovesTheView) {
  StartFrame();
  Open(files.Write("a.txt", Lines(100)));
  QScrollBar* bar = Bar("verticalScrollBar");
  ASSERT_NE(bar, nullptr);
  const int per_page = view().LinesPerPage();
  EXPECT_EQ(bar->maximum(), 100 - per_page);
  EXPECT_EQ(bar->pageStep(), per_page);
  QTest::keyClick(&view(), Qt::Key_Down);
  Settle();
  EXPECT_EQ(bar->value(), 1);
  // The thumb dragged as a mouse drags it: the bar's own slider moves.
  bar->setSliderDown(true);
  bar->setSliderPosition(40);
  bar->setSliderDown(false);
  Settle();
  EXPECT_EQ(Top(), 40);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=40");
  // Dragged with the real mouse: from the thumb to the bottom of the groove.
  bar->setValue(0);
  Settle();
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 20));
  QTest::mouseMove(bar, QPoint(bar->width() / 2, bar->height() - 1));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(bar->width() / 2, bar->height() - 1));
  Settle();
  EXPECT_GT(Top(), 0);
}

TEST_F(NavigationTest, WideRowsScrollSidewaysWithTheBarAndShiftWheel) {
  StartFrame();
  Open(files.Write("a.txt", std::string(300, 'W') + "\r\nshort\r\n"));
  QScrollBar* bar = Bar("horizontalScrollBar");
  ASSERT_NE(bar, nullptr);
  Settle();
  EXPECT_GT(bar->maximum(), 0) << "the row is wider than the view";
  const QImage before = view().grab().toImage();
  Wheel(QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_EQ(view().HorizontalOffset(), 3 * KuvaneView::kColumnPixels);
  EXPECT_EQ(bar->value(), view().HorizontalOffset());
  EXPECT_EQ(Top(), 0) << "Shift turns the wheel sideways only";
  EXPECT_NE(view().grab().toImage(), before);
  bar->setValue(0);
  Settle();
  EXPECT_EQ(view().HorizontalOffset(), 0);
  EXPECT_EQ(view().grab().toImage(), before);
}

TEST_F(NavigationTest, DraggingSelectsWholeRowsAndCtrlCCopiesThemAsUnicode) {
  StartFrame();
  Open(files.Write("a.txt", Sjis("一行目\r\n二行目\r\nthree\r\nfour\r\n")));
  QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
  QTest::mouseMove(&view(), RowPoint(1));
  QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  Settle();
  ASSERT_TRUE(view().Selection().has_value());
  EXPECT_EQ(view().Selection()->first, 1);
  EXPECT_EQ(view().Selection()->last, 2);
  // The selected rows are drawn marked.
  const QImage image = view().grab().toImage();
  EXPECT_EQ(QColor(image.pixel(view().width() - 2, KuvaneView::RowHeight + 2)),
            view().palette().color(QPalette::Highlight));
  EXPECT_NE(QColor(image.pixel(view().width() - 2, 2)),
            view().palette().color(QPalette::Highlight));

  QApplication::clipboard()->clear();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "二行目\nthree\n");
  // Shift+click extends from the anchor; the file stays as it was.
  QTest::mouseClick(&view(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(3));
  EXPECT_EQ(view().Selection()->first, 2);
  EXPECT_EQ(view().Selection()->last, 3);
  EXPECT_EQ(files.Read("a.txt"), Sjis("一行目\r\n二行目\r\nthree\r\nfour\r\n"));
}

TEST_F(NavigationTest, ASelectionEndsWithTheContentItMarked) {
  StartFrame();
  Open(files.Write("a.txt", "a\tb\r\nc\r\n"));
  QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  ASSERT_TRUE(view().Selection().has_value());
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  EXPECT_FALSE(view().Selection().has_value()) << "a pass makes new rows";
  QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  Trigger(ID_VIEW_SOURCE);
  EXPECT_FALSE(view().Selection().has_value());
}

TEST_F(NavigationTest, FindGoesForwardAndBackAndMarksTheRow) {
  StartFrame();
  std::string text = Lines(60);
  text += Sjis("ここに検索語\r\n");
  text += Lines(10);
  text += Sjis("また検索語\r\n");
  Open(files.Write("a.txt", text));
  {
    ModalScript script;
    script.Then(Answer(QStringLiteral("検索語")));
    Trigger(ID_EDIT_FIND);
  }
  EXPECT_EQ(Top(), 60) << "scrolled to the row";
  ASSERT_TRUE(view().Selection().has_value());
  EXPECT_EQ(view().Selection()->first, 60);
  Trigger(ID_EDIT_REPEAT);
  EXPECT_EQ(view().Selection()->first, 71);
  {
    ModalScript script;  // the end: a beep and a word, the mark stays
    script.Press(QMessageBox::Ok);
    Trigger(ID_EDIT_REPEAT);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text.toStdString(), "「検索語」は見つかりません。");
  }
  EXPECT_EQ(view().Selection()->first, 71);
  Trigger(ID_EDIT_FIND_PREVIOUS);
  EXPECT_EQ(view().Selection()->first, 60);
  EXPECT_EQ(frame->Action(ID_EDIT_REPEAT)->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(frame->Action(ID_EDIT_FIND_PREVIOUS)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  EXPECT_EQ(frame->Action(ID_EDIT_FIND)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
}

// F3 goes on right after the last match, in its row too; a new text is sought from the top
// line, even where it stands before the last match of the old one.
TEST_F(NavigationTest, FindGoesOnWithinARowAndANewTextStartsAtTheTopLine) {
  StartFrame();
  std::string text = Lines(20);
  text += Sjis("前に検索語、後にも検索語\r\n");  // row 20
  text += Lines(3);
  Open(files.Write("a.txt", text));
  const auto find = [&](const QString& needle) {
    ModalScript script;
    script.Then(Answer(needle));
    Trigger(ID_EDIT_FIND);
  };
  find(QStringLiteral("検索語"));
  ASSERT_TRUE(view().Selection().has_value());
  EXPECT_EQ(view().Selection()->first, 20);
  const std::int64_t top = Top();
  Trigger(ID_EDIT_REPEAT);  // the second in the same row
  EXPECT_EQ(view().Selection()->first, 20);
  {
    ModalScript script;  // no third
    script.Press(QMessageBox::Ok);
    Trigger(ID_EDIT_REPEAT);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text.toStdString(), "「検索語」は見つかりません。");
  }
  ASSERT_EQ(Top(), top);
  {
    ModalScript script;
    script.Then(Answer(QStringLiteral("前に")));
    Trigger(ID_EDIT_FIND);
    EXPECT_TRUE(script.shown.size() == 1u) << "not found: sought from the old text's match on";
  }
  EXPECT_EQ(view().Selection()->first, 20);
}

TEST_F(NavigationTest, FindRefusesATextShiftJisCannotHold) {
  StartFrame();
  Open(files.Write("a.txt", "abc\r\n"));
  ModalScript script;
  script.Then(Answer(QStringLiteral("😀"))).Press(QMessageBox::Ok);
  Trigger(ID_EDIT_FIND);
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1].text.toStdString(),
            "検索する文字列に Shift-JIS で表せない文字があります。");
}

// Ctrl+G takes a line of the file counted from 1 and puts it at the top, however many rows the
// lines before it take; the line pane names the file's line at the top and the line count.
TEST_F(NavigationTest, GoToLineCountsTheFilesLinesFromOneAndPutsTheLineOnTop) {
  StartFrame();
  // Every tenth line, from the first, is 700 bytes: with its newline three rows of at most 318.
  std::string text;
  std::vector<std::int64_t> first_row(1, 0);  // first_row[n]: the first row of line n, from 1
  std::int64_t rows = 0;
  for (int n = 1; n <= 150; ++n) {
    first_row.push_back(rows);
    const bool is_long = n % 10 == 1;
    text += (is_long ? std::string(700, 'x') : "line " + std::to_string(n)) + "\r\n";
    rows += is_long ? 3 : 1;
  }
  Open(files.Write("a.txt", text));
  EXPECT_EQ(Pane(3).toStdString(), "行 1 / 150");
  for (int line : {1, 2, 11, 12, 100, 150}) {
    SCOPED_TRACE(line);
    ModalScript script;
    script.Then(Answer(QStringLiteral(" %1 ").arg(line)));
    Trigger(ID_GOTO_ROW);
    EXPECT_EQ(Top(), first_row[line]);
    EXPECT_EQ(view().Selection()->first, first_row[line]);
    Settle();
    EXPECT_EQ(Pane(3).toStdString(), "行 " + std::to_string(line) + " / 150");
  }
  // The dialog offers the range and the line at the top.
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      auto* input = qobject_cast<QInputDialog*>(&dialog);
      ASSERT_NE(input, nullptr);
      EXPECT_EQ(input->labelText().toStdString(), "行番号 (1～150):");
      EXPECT_EQ(input->textValue().toStdString(), "150");
      input->reject();
    });
    Trigger(ID_GOTO_ROW);
  }
  for (const char* refused : {"0", "151", "-1", "x"}) {
    ModalScript script;
    script.Then(Answer(QString::fromLatin1(refused))).Press(QMessageBox::Ok);
    Trigger(ID_GOTO_ROW);
    ASSERT_EQ(script.shown.size(), 2u) << refused;
    EXPECT_EQ(script.shown[1].text.toStdString(), "1 から 150 までの行番号を入力してください。");
    EXPECT_EQ(Top(), first_row[150]);
  }
  EXPECT_EQ(frame->Action(ID_GOTO_ROW)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

  // A row inside a long line names that line; the row panes count rows as before.
  QTest::keyClick(&view(), Qt::Key_Home);
  QTest::keyClick(&view(), Qt::Key_Down);
  Settle();
  EXPECT_EQ(Pane(3).toStdString(), "行 1 / 150");
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=1");
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=" + std::to_string(rows));
  for (int i = 0; i < 2; ++i) QTest::keyClick(&view(), Qt::Key_Down);
  Settle();
  EXPECT_EQ(Pane(3).toStdString(), "行 2 / 150");
}

// The line pane of a file without a last newline, of an empty one, and below the last row.
TEST_F(NavigationTest, TheLinePaneCountsALastLineWithoutItsNewline) {
  StartFrame();
  EXPECT_EQ(Pane(3).toStdString(), "行 0 / 0");
  Open(files.Write("a.txt", "one\r\ntwo"));
  EXPECT_EQ(Pane(3).toStdString(), "行 1 / 2");
  QTest::keyClick(&view(), Qt::Key_Down);
  QTest::keyClick(&view(), Qt::Key_Down);  // the top line past the last row
  Settle();
  EXPECT_EQ(Top(), 2);
  EXPECT_EQ(Pane(3).toStdString(), "行 2 / 2");
  Open(files.Write("b.txt", "one\r\n"));
  EXPECT_EQ(Pane(3).toStdString(), "行 1 / 1");
  Open(files.Write("empty.txt", ""));
  EXPECT_EQ(Pane(3).toStdString(), "行 0 / 0");
}

TEST_F(NavigationTest, ACharacterCutByTheChunkLimitShowsWholeOnItsFirstRow) {
  StartFrame();
  // あ's lead byte is the last of the first chunk.
  const std::string line = std::string(kChunkLimit - 1, 'x') + Sjis("あ") + "y\r\n";
  Open(files.Write("a.txt", line));
  QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  EXPECT_EQ(view().SelectedText(),
            QString(kChunkLimit - 1, QLatin1Char('x')) + QStringLiteral("あ"));
  QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
  EXPECT_EQ(view().SelectedText().toStdString(), "y\n") << "no mark at the start of the row";
  // From the second row as the top line, the same.
  QTest::keyClick(&view(), Qt::Key_Down);
  QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
  EXPECT_EQ(view().SelectedText().toStdString(), "y\n");
}

TEST_F(NavigationTest, EachRowOfALongLineStartsOnACharacterFromAnyTopLine) {
  StartFrame();
  // 亜 is 88 9F: both bytes lie in the lead-byte range, so a row of them alone does not tell
  // where its characters start; the mixed line has ASCII among them.
  std::string kanji = "x";
  for (int i = 0; i < 400; ++i) kanji += "\x88\x9F";
  std::string mixed;
  for (int i = 0; i < 700; ++i) mixed += i % 7 == 0 ? "a" : "\x88\x9F";
  for (const std::string& line : {kanji, mixed}) {
    Open(files.Write("a.txt", line + "\r\n"));
    const std::int64_t rows = view().files().ShownLineCount();
    ASSERT_GE(rows, 3);
    QString joined;
    for (std::int64_t row = 0; row < rows; ++row) {
      view().SelectRows(row, row);
      const QString text = view().SelectedText();
      EXPECT_FALSE(text.contains(QChar(0xFFFD))) << "row " << row;
      joined += text;
    }
    EXPECT_EQ(joined, SjisToQString(line) + QLatin1Char('\n'));
  }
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
