// The main window: enabling and check marks, Open's discard question, the status panes, the
// keys, the caption, placement and shut-down.

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <vector>

#include "app/settings.h"
#include "commands/command_registry.h"
#include "dialog_fixture.h"
#include "ui/command_table.h"
#include "ui/kuvane_view.h"
#include "ui/toolbar_images.h"
#include "ui_test_support.h"
#include "workfiles/work_file_set.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

const std::vector<int> kAlways = {ID_FILE_OPEN, ID_APP_EXIT,     ID_FILE_CIPHER,    ID_TAB_WIDTH,
                                  ID_APP_ABOUT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR};
const std::vector<int> kWhileLoaded = {
    ID_CONVERT_WIDTH,      ID_CONVERT_SYMBOL,  ID_CONVERT_CASE,    ID_CONVERT_KANA,
    ID_TAB_TO_SPACE,       ID_TAB_TO_COMMA,    ID_COMMA_TO_TAB,    ID_DELETE_EMPTY_LINES,
    ID_DELETE_BLANK_LINES, ID_DELETE_BY_LIST1, ID_DELETE_BY_LIST2, ID_VIEW_CONVERTED,
    ID_VIEW_SOURCE,        ID_GOTO_TOP,        ID_GOTO_LAST};
const std::vector<int> kWhileConverted = {ID_FILE_SAVE, ID_FILE_SAVE_AS};

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class MainFrameTest : public FrameTest {
 protected:
  void ExpectEnabled(bool loaded, bool converted, const char* state) {
    SCOPED_TRACE(state);
    auto check = [&](const std::vector<int>& ids, bool expected) {
      for (int id : ids) {
        EXPECT_EQ(frame->Action(id)->isEnabled(), expected) << "command " << id;
        // The toolbar button is the same action, so it follows it.
        if (QWidget* button = frame->toolBar()->widgetForAction(frame->Action(id))) {
          EXPECT_EQ(button->isEnabled(), expected) << "toolbar button " << id;
        }
      }
    };
    check(kAlways, true);
    check(kWhileLoaded, loaded);
    check(kWhileConverted, converted);
  }
  // The popup menu that holds command `id`.
  QMenu* MenuOf(int id) {
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
      if (menu->actions().contains(frame->Action(id))) return menu;
    ADD_FAILURE() << "no menu holds command " << id;
    return nullptr;
  }
  void TabToComma() {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  void Save() {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_FILE_SAVE);
  }
};

TEST_F(MainFrameTest, EnablingAndChecksFollowTheWorkFileState) {
  StartFrame();
  ExpectEnabled(false, false, "before Open");
  // Both display items are disabled before Open, the converted display keeping its mark.
  EXPECT_TRUE(frame->Action(ID_VIEW_CONVERTED)->isChecked());
  EXPECT_FALSE(frame->Action(ID_VIEW_SOURCE)->isChecked());
  EXPECT_TRUE(frame->Action(ID_VIEW_TOOLBAR)->isChecked());
  EXPECT_TRUE(frame->Action(ID_VIEW_STATUS_BAR)->isChecked());

  const std::string source = files.Write("a.txt", "a\tb\r\n");
  Open(source);
  ExpectEnabled(true, false, "after Open");
  TabToComma();
  ExpectEnabled(true, true, "after a pass");
  Save();
  ExpectEnabled(true, true, "after Save");
  EXPECT_EQ(ReadFileBytes(source), "a,b\r\n");

  Trigger(ID_VIEW_SOURCE);
  EXPECT_FALSE(frame->Action(ID_VIEW_CONVERTED)->isChecked());
  EXPECT_TRUE(frame->Action(ID_VIEW_SOURCE)->isChecked());
  // Choosing the checked item again keeps the one mark where it is.
  Trigger(ID_VIEW_SOURCE);
  EXPECT_TRUE(frame->Action(ID_VIEW_SOURCE)->isChecked());
  EXPECT_FALSE(frame->Action(ID_VIEW_CONVERTED)->isChecked());

  Trigger(ID_VIEW_TOOLBAR);
  EXPECT_FALSE(frame->toolBar()->isVisible());
  EXPECT_FALSE(frame->Action(ID_VIEW_TOOLBAR)->isChecked());
  Trigger(ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(frame->statusBar()->isVisible());
  EXPECT_FALSE(frame->Action(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(MainFrameTest, OpeningAMenuAppliesTheRules) {
  StartFrame();
  // A state the actions have not been told about yet: the menu's opening brings them up to it.
  view().files().loaded = true;
  QMenu* menu = MenuOf(ID_CONVERT_WIDTH);
  ASSERT_NE(menu, nullptr);
  menu->popup(QPoint(0, 0));
  Settle();
  EXPECT_TRUE(frame->Action(ID_CONVERT_WIDTH)->isEnabled());
  menu->close();
  view().files().loaded = false;
}

TEST_F(MainFrameTest, ADisabledCommandDoesNothingFromAnySource) {
  StartFrame();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  ModalScript script;  // nothing may ask anything
  frame->Action(ID_FILE_SAVE)->trigger();
  QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
  frame->Action(ID_GOTO_LAST)->trigger();
  // The edit and pane keys have no handler at all.
  for (auto [key, modifiers] :
       std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Z, Qt::ControlModifier},
                                                              {Qt::Key_C, Qt::ControlModifier},
                                                              {Qt::Key_V, Qt::ControlModifier},
                                                              {Qt::Key_X, Qt::ControlModifier},
                                                              {Qt::Key_Insert, Qt::ShiftModifier},
                                                              {Qt::Key_F6, Qt::NoModifier}})
    QTest::keyClick(frame.get(), key, modifiers);
  Settle();
  EXPECT_TRUE(script.shown.empty());
  EXPECT_FALSE(view().files().loaded);
  // The keys do reach the window: an enabled command's key runs it.
  script.CancelDialog();
  QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(script.shown.size(), 1u);
}

TEST_F(MainFrameTest, OpenAfterAPassBeepsAndAsksBeforeDiscarding) {
  StartFrame();
  const std::string first = files.Write("a.txt", "a\tb\r\n");
  Open(first);
  TabToComma();
  {
    ModalScript script;
    int beeps_before_box = -1;
    script.Then([&](QDialog& dialog) {
      beeps_before_box = frame->host().beeps();
      qobject_cast<QMessageBox*>(&dialog)->button(QMessageBox::No)->click();
    });
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(beeps_before_box, 1);
    ASSERT_EQ(script.shown.size(), 1u) << "No shows no file dialog";
    EXPECT_EQ(script.shown[0].title.toStdString(), "変換ファイルの処理");
    EXPECT_EQ(script.shown[0].text.toStdString(), "変換されたファイルは破棄しますか？");
    EXPECT_EQ(script.shown[0].icon, QMessageBox::NoIcon);
  }
  EXPECT_TRUE(frame->Action(ID_FILE_SAVE)->isEnabled());
  {
    // Yes, then a cancelled file dialog: the old file stays loaded, its conversion discarded.
    ModalScript script;
    script.Press(QMessageBox::Yes).CancelDialog();
    Trigger(ID_FILE_OPEN);
  }
  EXPECT_FALSE(frame->Action(ID_FILE_SAVE)->isEnabled());
  EXPECT_TRUE(frame->Action(ID_CONVERT_WIDTH)->isEnabled());
  EXPECT_EQ(view().files().source_path, first);
  // After Save nothing is asked.
  TabToComma();
  Save();
  {
    ModalScript script;
    script.CancelDialog();
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(script.shown.size(), 1u);
  }
  EXPECT_EQ(frame->host().beeps(), 2) << "one beep for each of the two questions";
}

TEST_F(MainFrameTest, StatusPanesAfterOpenAPassAndEachKey) {
  StartFrame();
  EXPECT_EQ(Pane(0).toStdString(), "ﾚﾃﾞｨ");
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=0");
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=0");

  Open(files.Write("a.txt", "one\r\n\r\ntwo\r\n\r\nthree\r\n"));
  EXPECT_EQ(frame->windowTitle().toStdString(), "KUVANE for Win 3.1  変換ファイル:a.txt");
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=5");
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=0");

  struct Step {
    Qt::Key key;
    const char* top;
  };
  for (const Step& step : {Step{Qt::Key_Down, "Top Line=1"}, Step{Qt::Key_Down, "Top Line=2"},
                           Step{Qt::Key_Up, "Top Line=1"}, Step{Qt::Key_PageDown, "Top Line=1"},
                           Step{Qt::Key_PageUp, "Top Line=0"}}) {
    QTest::keyClick(&view(), step.key);
    Settle();
    EXPECT_EQ(Pane(2).toStdString(), step.top) << "after key " << step.key;
    EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=5");
  }

  for (int i = 0; i < 4; ++i) QTest::keyClick(&view(), Qt::Key_Down);
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_DELETE_EMPTY_LINES);
  }
  // The pass recounted and lowered the top line to the new count.
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=3");
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=3");
}

TEST_F(MainFrameTest, KeysBeepAtTheEndsAndPageKeysMoveAPage) {
  StartFrame();
  // Before Open: the arrows beep, the page keys only repaint.
  QTest::keyClick(&view(), Qt::Key_Up);
  QTest::keyClick(&view(), Qt::Key_Down);
  QTest::keyClick(&view(), Qt::Key_PageUp);
  QTest::keyClick(&view(), Qt::Key_PageDown);
  EXPECT_EQ(frame->host().beeps(), 2);
  EXPECT_EQ(view().files().converted_top, 0);

  Open(files.Write("a.txt", Lines(100)));
  const int per_page = view().height() / KuvaneView::RowHeight;
  ASSERT_EQ(view().LinesPerPage(), per_page);
  ASSERT_GT(per_page, 0);
  WorkFileSet& set = view().files();

  QTest::keyClick(&view(), Qt::Key_Up);
  EXPECT_EQ(frame->host().beeps(), 3);
  EXPECT_EQ(set.converted_top, 0);

  // The page keys move a page at a time and stop at the first row and the last page.
  ASSERT_LE(3 * per_page, 100);
  struct Page {
    Qt::Key key;
    std::int64_t from;
    std::int64_t top;
  };
  for (const Page& page :
       {Page{Qt::Key_PageDown, 0, per_page}, Page{Qt::Key_PageDown, per_page, 2 * per_page},
        Page{Qt::Key_PageUp, 2 * per_page, per_page}, Page{Qt::Key_PageUp, per_page, 0},
        Page{Qt::Key_PageUp, 0, 0}, Page{Qt::Key_PageUp, per_page - 1, 0},
        Page{Qt::Key_PageDown, 100 - per_page - 1, 100 - per_page},
        Page{Qt::Key_PageDown, 100 - per_page, 100 - per_page}, Page{Qt::Key_PageDown, 100, 100},
        Page{Qt::Key_PageUp, 100, 100 - per_page}}) {
    set.converted_top = page.from;
    QTest::keyClick(&view(), page.key);
    EXPECT_EQ(set.converted_top, page.top) << page.key << " from " << page.from;
  }
  EXPECT_EQ(frame->host().beeps(), 3);
  set.converted_top = 0;

  set.converted_top = 99;
  QTest::keyClick(&view(), Qt::Key_Down);  // the top line may equal the line count
  EXPECT_EQ(set.converted_top, 100);
  EXPECT_EQ(frame->host().beeps(), 3);
  QTest::keyClick(&view(), Qt::Key_Down);
  EXPECT_EQ(set.converted_top, 100);
  EXPECT_EQ(frame->host().beeps(), 4);
  // The side arrows change nothing.
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) QTest::keyClick(&view(), key);
  EXPECT_EQ(set.converted_top, 100);
  // Home and End, with or without Ctrl, go to the first row and the last page.
  struct Jump {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::int64_t top;
  };
  for (const Jump& jump :
       {Jump{Qt::Key_Home, Qt::NoModifier, 0}, Jump{Qt::Key_End, Qt::NoModifier, 100 - per_page},
        Jump{Qt::Key_Home, Qt::ControlModifier, 0},
        Jump{Qt::Key_End, Qt::ControlModifier, 100 - per_page}}) {
    QTest::keyClick(&view(), jump.key, jump.modifiers);
    EXPECT_EQ(set.converted_top, jump.top) << jump.key << " " << jump.modifiers;
  }
  set.converted_top = 100;

  // Each display keeps its own top line.
  Trigger(ID_VIEW_SOURCE);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=0");
  QTest::keyClick(&view(), Qt::Key_Down);
  EXPECT_EQ(set.source_top, 1);
  Trigger(ID_VIEW_CONVERTED);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=100");

  Trigger(ID_GOTO_TOP);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=0");
  Trigger(ID_GOTO_LAST);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=" + std::to_string(100 - per_page));
}

// A conversion run while the source is on show turns the view to its result.
TEST_F(MainFrameTest, AConversionWithTheSourceOnShowShowsItsResult) {
  StartFrame();
  Open(files.Write("a.txt", "a\tb\r\n"));
  Trigger(ID_VIEW_SOURCE);
  Settle();
  ASSERT_TRUE(frame->Action(ID_VIEW_SOURCE)->isChecked());
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  Settle();
  EXPECT_TRUE(frame->Action(ID_VIEW_CONVERTED)->isChecked());
  EXPECT_FALSE(frame->Action(ID_VIEW_SOURCE)->isChecked());
  view().SelectRows(0, 0);
  EXPECT_EQ(view().SelectedText().toStdString(), "a,b\n");
  // The source is still there to be shown.
  Trigger(ID_VIEW_SOURCE);
  view().SelectRows(0, 0);
  EXPECT_EQ(view().SelectedText().toStdString(), "a\tb\n");
}

TEST_F(MainFrameTest, AClientAreaUnderOneRowGivesNoLinesPerPage) {
  StartFrame();
  Open(files.Write("a.txt", Lines(7)));
  view().setFixedHeight(15);
  Settle();
  view().repaint();
  EXPECT_EQ(view().LinesPerPage(), 0);
  QTest::keyClick(&view(), Qt::Key_End);
  Settle();
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=7");
  // With no row on show a page key moves by one row.
  QTest::keyClick(&view(), Qt::Key_PageUp);
  Settle();
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=6");
  QTest::keyClick(&view(), Qt::Key_PageDown);
  Settle();
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=7");
  Trigger(ID_GOTO_TOP);
  Trigger(ID_GOTO_LAST);
  EXPECT_EQ(Pane(2).toStdString(), "Top Line=7");
}

// The passes' commands stand in their menus and on the toolbar where their entries put them:
// in their order, with a separator before each group, and the window's own commands around them.
TEST_F(MainFrameTest, TheMenusAndTheToolbarHoldThePassesInTheirGroups) {
  StartFrame();
  const auto layout = [&](int id) {
    std::vector<std::string> items;
    if (QMenu* menu = MenuOf(id))
      for (QAction* action : menu->actions())
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return items;
  };
  const std::vector<std::string> convert = {
      "全角←→半角(&C)...",
      "半角記号変換(&G)...",
      "大文字←→小文字(&U)...",
      "カタカナ←→ひらがな(&H)...",
      "機種依存文字の統一(&D)...",
      "JIS第一・第二水準へ(&J)...",
      "長音・ハイフンの統一(&L)...",
      "-",
      "ﾀﾌﾞ→ｽﾍﾟｰｽ(&T)",
      "-",
      "ﾀﾌﾞ→ｶﾝﾏ(&M)",
      "ｶﾝﾏ→ﾀﾌﾞ(&K)",
      "-",
      "レシピを実行(&R)...",
      "-",
      "ﾌｧｲﾙの暗号化(&A)...",
  };
  EXPECT_EQ(layout(ID_CONVERT_WIDTH), convert);
  const std::vector<std::string> remove = {"改行行削除(&C)", "空白行削除(&H)", "-",
                                           "詳細指定1(&L)...", "詳細指定2(&P)..."};
  EXPECT_EQ(layout(ID_DELETE_EMPTY_LINES), remove);
  std::vector<int> buttons;
  for (QAction* action : frame->toolBar()->actions())
    buttons.push_back(action->isSeparator() ? 0 : action->objectName().toInt());
  const std::vector<int> toolbar = {
      ID_FILE_OPEN,
      ID_FILE_SAVE,
      ID_FILE_SAVE_AS,
      0,
      ID_CONVERT_WIDTH,
      ID_CONVERT_SYMBOL,
      ID_CONVERT_CASE,
      ID_CONVERT_KANA,
      ID_TAB_TO_SPACE,
      ID_TAB_TO_COMMA,
      ID_COMMA_TO_TAB,
      0,
      ID_FILE_CIPHER,
      0,
      ID_DELETE_EMPTY_LINES,
      ID_DELETE_BLANK_LINES,
      ID_DELETE_BY_LIST1,
      ID_DELETE_BY_LIST2,
      0,
      ID_VIEW_CONVERTED,
      ID_VIEW_SOURCE,
      ID_GOTO_TOP,
      ID_GOTO_LAST,
      ID_TAB_WIDTH,
      0,
      ID_APP_ABOUT,
      ID_APP_EXIT,
  };
  EXPECT_EQ(buttons, toolbar);
}

TEST_F(MainFrameTest, AccessKeysChooseMenuItemsTheKanaToo) {
  StartFrame();
  QMenu* file_menu = MenuOf(ID_FILE_OPEN);
  ASSERT_NE(file_menu, nullptr);
  EXPECT_EQ(file_menu->title().toStdString(), "ﾌｧｲﾙ(&Fﾌ)");
  EXPECT_EQ(frame->Action(ID_FILE_OPEN)->text().toStdString(), "開く(&Oﾋ)...");
  EXPECT_EQ(frame->Action(ID_FILE_OPEN)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
  file_menu->popup(QPoint(0, 0));
  Settle();
  ModalScript script;
  script.CancelDialog();  // the open-file dialog
  // A kana arrives as text; no key code stands for it.
  QKeyEvent kana(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ﾋ"));
  QCoreApplication::sendEvent(file_menu, &kana);
  Settle();
  ASSERT_EQ(script.shown.size(), 1u);
}

TEST_F(MainFrameTest, PointingAtACommandShowsItsPromptInPaneZero) {
  StartFrame();
  QWidget* button = frame->toolBar()->widgetForAction(frame->Action(ID_FILE_OPEN));
  ASSERT_NE(button, nullptr);
  QTest::mouseMove(button);
  Settle();
  EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), "ｿｰｽﾌｧｲﾙを読込む");
  QTest::mouseMove(&view());
  Settle();
  EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
  EXPECT_EQ(Pane(0).toStdString(), "ﾚﾃﾞｨ");
}

TEST_F(MainFrameTest, EveryCommandOfTheRegistryIsInTheMenusAndEveryButtonHasItsOwnImage) {
  StartFrame();
  for (const CommandInfo& info : Commands()) {
    SCOPED_TRACE(info.id);
    QAction* action = frame->Action(info.id);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->statusTip().toStdString(), info.prompt);
    EXPECT_NE(MenuOf(info.id), nullptr);
  }
  std::vector<QImage> images;
  for (int id : ToolbarEntries()) {
    if (id == 0) continue;
    SCOPED_TRACE(id);
    ASSERT_NE(FindCommand(id), nullptr) << "a button without a command";
    const QIcon icon = frame->Action(id)->icon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(kToolbarImageWidth, kToolbarImageHeight)).toImage();
    EXPECT_EQ(image.size(), QSize(kToolbarImageWidth, kToolbarImageHeight));
    for (const QImage& other : images) EXPECT_NE(image, other) << "two buttons look alike";
    images.push_back(image);
  }
  EXPECT_EQ(images.size(), 22u);
  EXPECT_TRUE(ToolbarIcon(ID_FILE_NEW).isNull()) << "a command without a button has no image";
  // The program icon is the one installed beside the program.
  const QImage icon = frame->windowIcon().pixmap(QSize(48, 48)).toImage();
  const QImage installed(QString::fromStdString(
      (std::filesystem::path(KUVANE_SOURCE_DIR) / "data/icons/48x48/kuvane.png").string()));
  ASSERT_FALSE(installed.isNull());
  EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(MainFrameTest, AFailingWindowCommandIsReportedAndTheWindowGoesOn) {
  StartFrame();
  Open(files.Write("a.txt", "a\tb\r\n"));
  // A directory stands at the name the pass writes: the pass fails, and the failure comes back
  // as the one box.
  std::filesystem::remove(view().files().other_work);
  std::filesystem::create_directories(view().files().other_work);
  {
    ModalScript script;
    script.Press(QMessageBox::Yes).Press(QMessageBox::Ok);
    Trigger(ID_TAB_TO_COMMA);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].text.toStdString(), "コマンドは失敗しました。");
    EXPECT_EQ(script.shown[1].icon, QMessageBox::Critical);
  }
  EXPECT_FALSE(frame->Action(ID_FILE_SAVE)->isEnabled());
  // The window still runs commands.
  Trigger(ID_VIEW_SOURCE);
  EXPECT_TRUE(frame->Action(ID_VIEW_SOURCE)->isChecked());
  std::filesystem::remove(view().files().other_work);
}

TEST(RetitledCaption, KeepsTheCaptionUpToItsFirstHyphen) {
  struct Case {
    const char* caption;
    const char* expected;
  };
  for (const Case& c : {
           Case{"Windows アプリケーション KUVANE - Kuvane",
                "Windows アプリケーション KUVANE - Kuvane"},
           Case{"KUVANE for Win 3.1  変換ファイル:a.txt",
                "KUVANE for Win 3.1  変換ファイル:a.txt - Kuvane"},
           Case{"KUVANE for Win 3.1  変換ファイル:a-b.txt",
                "KUVANE for Win 3.1  変換ファイル:a - Kuvane"},
           Case{"x  -y", "x  - Kuvane"},  // one blank only is dropped
           Case{"-", " - Kuvane"},
       })
    EXPECT_EQ(RetitledCaption(c.caption), c.expected) << c.caption;
}

TEST_F(MainFrameTest, CtrlNRetitlesTheWindowAndLeavesTheFileAlone) {
  StartFrame();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  Open(files.Write("a-b.txt", "x\r\n"));
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(frame->windowTitle().toStdString(), "KUVANE for Win 3.1  変換ファイル:a - Kuvane");
  EXPECT_TRUE(view().files().loaded);
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=1");
}

TEST_F(MainFrameTest, StartsAtTheStoredPlacementAndStoresItAtExit) {
  EnsureApplication();
  std::filesystem::create_directories(config.path() / "kuvane");
  WriteFileBytes((config.path() / "kuvane" / "KUVANE.INI").string(),
                 "[WINDOW]\r\nLEFT=10\r\nTOP=20\r\nRIGHT=410\r\nBOTTOM=320\r\n");
  StartFrame();
  EXPECT_EQ(frame->windowTitle().toStdString(), "Windows アプリケーション KUVANE - Kuvane");
  EXPECT_EQ(frame->frameGeometry(), QRect(10, 20, 400, 300));
  frame->move(30, 40);
  frame->close();
  const WindowRect stored = LoadWindowRect(*profile);
  EXPECT_EQ(stored.left, 30);
  EXPECT_EQ(stored.top, 40);
  EXPECT_EQ(stored.right, 430);
  EXPECT_EQ(stored.bottom, 340);
}

TEST_F(MainFrameTest, ShutDownRemovesTheWorkFilesBeforeWritingTheSettings) {
  StartFrame();
  Open(files.Write("a.txt", "a\tb\r\n"));
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  // The current result cannot be deleted (a directory stands in its place): the report of that
  // failure comes before any setting is written.
  const std::string current = view().files().current_work;
  const std::string other = view().files().other_work;
  std::filesystem::remove(current);
  std::filesystem::create_directories(std::filesystem::path(current) / "keep");
  ModalScript script;
  bool settings_written_before_report = true;
  script.Then([](QDialog& dialog) { Click(dialog, "discard"); });
  script.Then([&](QDialog& dialog) {
    settings_written_before_report = ProfileText().find("WINDOW") != std::string::npos;
    dialog.accept();
  });
  frame->close();
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1].text.toStdString(), "アプリケーション内部エラー。");
  EXPECT_EQ(script.shown[1].icon, QMessageBox::Critical);
  EXPECT_FALSE(settings_written_before_report);
  EXPECT_FALSE(std::filesystem::exists(other));
  const std::string ini = ProfileText();
  for (const char* section :
       {"[TAB]", "[ALPHA]", "[CHG_STR]", "[CHG_KIGOU]", "[CHG_HIRAGANA]", "[WINDOW]"})
    EXPECT_NE(ini.find(section), std::string::npos) << section;
  EXPECT_EQ(ini.find("DEL_LIST"), std::string::npos);
}

TEST_F(MainFrameTest, ClosingWithUnsavedWorkAsksWhetherToSave) {
  StartFrame();
  const std::string source = files.Write("a.txt", "a\tb\r\n");
  Open(source);
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  {
    // キャンセル: the window stays, with its work.
    ModalScript script;
    script.Then([](QDialog& dialog) {
      auto* box = qobject_cast<QMessageBox*>(&dialog);
      ASSERT_NE(box, nullptr);
      QStringList buttons;
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      buttons.sort();
      EXPECT_EQ(buttons.join(QLatin1Char('|')).toStdString(), "キャンセル|保存しない|保存する");
      EXPECT_EQ(box->defaultButton()->text().toStdString(), "保存する");
      Click(dialog, "cancel");
    });
    Trigger(ID_APP_EXIT);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].title.toStdString(), "変換ファイルの処理");
  }
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(std::filesystem::exists(files.File("___WORK2.TMP")));
  EXPECT_EQ(files.Read("a.txt"), "a\tb\r\n");
  {
    // 保存する: the result goes over the source, then the window closes as ever.
    ModalScript script;
    script.Then([](QDialog& dialog) { Click(dialog, "save"); });
    frame->close();
  }
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(files.Read("a.txt"), "a,b\r\n");
  EXPECT_FALSE(std::filesystem::exists(files.File("___WORK1.TMP")));
  EXPECT_FALSE(std::filesystem::exists(files.File("___WORK2.TMP")));
}

// Esc, or closing the question itself, is キャンセル: nothing is saved and nothing is lost.
TEST_F(MainFrameTest, EscOrClosingTheSaveQuestionKeepsTheWindowAndItsWork) {
  StartFrame();
  const std::string source = files.Write("a.txt", "a\tb\r\n");
  Open(source);
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  const std::string work = ReadFileBytes(view().files().current_work);
  const std::pair<const char*, void (*)(QDialog&)> ways[] = {
      {"Esc", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {"closed", [](QDialog& dialog) { dialog.close(); }},
  };
  for (const auto& [way, answer] : ways) {
    SCOPED_TRACE(way);
    ModalScript script;
    script.Then(answer);
    frame->close();
    ASSERT_EQ(script.shown.size(), 1u);
    ASSERT_TRUE(frame->isVisible()) << "the window closed and its work went";
    EXPECT_EQ(files.Read("a.txt"), "a\tb\r\n");
    EXPECT_EQ(ReadFileBytes(view().files().current_work), work);
    EXPECT_FALSE(view().files().saved);
  }
}

TEST_F(MainFrameTest, ClosingKeepsTheWindowWhenTheResultCannotGoBackInTheSourceEncoding) {
  StartFrame();
  const std::string jis = "\x1b$B$+$J\x1b(B\n";  // かな in ISO-2022-JP
  const std::string source = files.Write("j.txt", jis);
  {
    ModalScript script;
    script.PickFile(source).Press(QMessageBox::Yes);  // open it converted
    Trigger(ID_FILE_OPEN);
  }
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  // The result holds ①, which ISO-2022-JP does not.
  WriteFileBytes(view().files().current_work, "\x82\xa9\x82\xc8\r\n\x87\x40\r\n");
  {
    ModalScript script;
    script.Then([](QDialog& dialog) { Click(dialog, "save"); });
    script.Press(QMessageBox::Ok);
    frame->close();
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_TRUE(script.shown[1].text.startsWith(QStringLiteral("ISO-2022-JP に変換できない")));
  }
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(files.Read("j.txt"), jis);
  {
    ModalScript script;
    script.Then([](QDialog& dialog) { Click(dialog, "discard"); });
    frame->close();
  }
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(files.Read("j.txt"), jis);
}

TEST_F(MainFrameTest, ClosingWithoutSavingLeavesTheSourceAndSavedWorkAsksNothing) {
  StartFrame();
  Open(files.Write("a.txt", "a\tb\r\n"));
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  {
    ModalScript script;
    script.Then([](QDialog& dialog) { Click(dialog, "discard"); });
    frame->close();
    EXPECT_EQ(script.shown.size(), 1u);
  }
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(files.Read("a.txt"), "a\tb\r\n");
  EXPECT_FALSE(std::filesystem::exists(files.File("___WORK1.TMP")));
  EXPECT_FALSE(std::filesystem::exists(files.File("___WORK2.TMP")));
  frame.reset();

  // Work that is saved, or no work at all, closes without a question.
  StartFrame();
  Open(files.Write("b.txt", "x\r\n"));
  ModalScript script;
  frame->close();
  EXPECT_TRUE(script.shown.empty());
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameTest, TheDiscardQuestionOfOpenDefaultsToNo) {
  StartFrame();
  Open(files.Write("a.txt", "a\tb\r\n"));
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
  ModalScript script;
  script.Then([](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
    QTest::keyClick(box, Qt::Key_Return);
  });
  Trigger(ID_FILE_OPEN);
  EXPECT_EQ(script.shown.size(), 1u) << "Enter keeps the work: no file dialog";
  EXPECT_TRUE(view().files().converted);
}

}  // namespace
}  // namespace kuvane::testing

namespace kuvane::testing {
namespace {

TEST_F(MainFrameTest, AnotherEncodingIsAskedAboutAndTheFileReportIsATable) {
  StartFrame();
  const std::string path = files.Write("u.txt", "日本語\nｶﾅ\n");
  {
    ModalScript script;
    script.PickFile(path).Then([](QDialog& dialog) {
      auto* box = qobject_cast<QMessageBox*>(&dialog);
      ASSERT_NE(box, nullptr);
      EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
      EXPECT_NE(box->button(QMessageBox::No), nullptr);
      box->button(QMessageBox::Cancel)->click();
    });
    Trigger(ID_FILE_OPEN);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].title.toStdString(), "文字コードの確認");
    EXPECT_TRUE(script.shown[1].text.startsWith(QStringLiteral("このファイルは UTF-8 で")));
  }
  EXPECT_FALSE(view().files().loaded);
  EXPECT_FALSE(frame->Action(ID_FILE_INSPECT)->isEnabled());
  {
    ModalScript script;
    script.PickFile(path).Press(QMessageBox::Yes);
    Trigger(ID_FILE_OPEN);
  }
  ASSERT_TRUE(view().files().loaded);
  EXPECT_TRUE(frame->Action(ID_FILE_INSPECT)->isEnabled());
  QStringList items;
  QStringList values;
  {
    ModalScript script;
    script.Then([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle().toStdString(), "ファイルの診断");
      auto* table = Control<QTableWidget>(dialog, "report");
      ASSERT_NE(table, nullptr);
      for (int row = 0; row < table->rowCount(); ++row) {
        items << table->item(row, 0)->text();
        values << table->item(row, 1)->text();
      }
      dialog.accept();
    });
    Trigger(ID_FILE_INSPECT);
    EXPECT_TRUE(script.done());
  }
  ASSERT_GE(items.size(), 10);
  EXPECT_EQ(items[0].toStdString(), "文字コード");
  EXPECT_EQ(values[0].toStdString(), "UTF-8");
  EXPECT_EQ(values[items.indexOf(QStringLiteral("改行 LF"))].toStdString(), "2");
  EXPECT_EQ(values[items.indexOf(QStringLiteral("半角カタカナ"))].toStdString(), "2");
}

TEST_F(DialogTest, CheckableMenuItemsShowTheirMarkNotTheirImage) {
  for (const CommandInfo& info : Commands()) {
    QAction* action = frame->Action(info.id);
    if (!action->isCheckable() || action->icon().isNull()) continue;
    SCOPED_TRACE(info.id);
    EXPECT_FALSE(action->isIconVisibleInMenu());
    EXPECT_NE(frame->toolBar()->widgetForAction(action), nullptr) << "the toolbar keeps the image";
  }
}

TEST_F(DialogTest, ThePromptPaneHasRoomAtTheDefaultWidth) {
  ASSERT_EQ(frame->frameGeometry().width(), 620);
  QLabel* prompt = Control<QLabel>(*frame, "pane0");
  QLabel* lines = Control<QLabel>(*frame, "pane1");
  const int needed =
      lines->fontMetrics().horizontalAdvance(QStringLiteral("Bottom Line=0000000000"));
  EXPECT_LE(lines->sizeHint().width(), needed + 2 * lines->frameWidth() + 8)
      << "a line pane takes what its count needs, not a share of the screen";
  EXPECT_GE(prompt->width(),
            prompt->fontMetrics().horizontalAdvance(QStringLiteral("ﾌｧｲﾙを新しい名前で保存")));
}

TEST(PlaceOnScreens, MovesOnlyWhatShowsTooLittle) {
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  struct Case {
    WindowRect stored;
    WindowRect placed;
  };
  for (const Case& c : {
           Case{{0, 0, 620, 380}, {0, 0, 620, 380}},
           Case{{-500, 10, 120, 390}, {-500, 10, 120, 390}},      // partly off, enough shows
           Case{{5000, 100, 5620, 480}, {2580, 100, 3200, 480}},  // beyond the right screen
           Case{{-900, -900, -280, -520}, {0, 0, 620, 380}},      // above and left of all
           Case{{100, 1070, 720, 1450}, {100, 700, 720, 1080}},   // 10 pixels showing
           Case{{10, 10, 10, 10}, {10, 10, 630, 390}},            // no size: the default one
           Case{{0, 0, 4000, 3000}, {0, 0, 4000, 3000}},          // larger than a screen, on it
           Case{{9000, 0, 13000, 3000}, {1920, 0, 3200, 1024}},   // larger, off: made to fit
       }) {
    const WindowRect placed = PlaceOnScreens(c.stored, screens);
    EXPECT_EQ(placed, c.placed) << c.stored.left << "," << c.stored.top << " -> " << placed.left
                                << "," << placed.top << "," << placed.right << "," << placed.bottom;
  }
  EXPECT_EQ(PlaceOnScreens({5, 5, 50, 50}, {}), (WindowRect{5, 5, 50, 50}));
}

}  // namespace
}  // namespace kuvane::testing
