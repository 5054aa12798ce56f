// Opening files the usual ways, and what the window keeps of them: the command line, a dropped
// file, the recent files, the dialogs' start directory; the window's place on the screen; the
// profile that cannot be read; nothing written outside the program's own directory.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include "ui/kuvane_view.h"
#include "ui_test_support.h"
#include "window_process.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;
namespace fs = std::filesystem;

// Checks how files reach the window and what outlives it. The fixture tests send drag events, menu
// commands and scripted dialog answers to a frame. Where stored state matters, they close and
// destroy the frame, then look at the profile or the config directory, or start a second frame on
// it. Two tests need no frame: one feeds rectangles to the placement function, the other runs the
// built program as a child process and watches for its work file.
std::string WriteAndReturn(const std::string& path) {
  WriteFileBytes(path, "x\r\n");
  return path;
}

class OpeningTest : public FrameTest {
 protected:
  void Drop(const std::string& path) {
    // The mime data can live on the stack because sendEvent delivers each event before it returns.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at(frame->width() / 2, frame->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &enter);
    // On refusal this returns from Drop alone; the calling test goes on without the drop.
    ASSERT_TRUE(enter.isAccepted()) << "a file is taken";
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &drop);
    Settle();
  }
  // Relies on the four command ids being consecutive; index 0 is the newest file.
  QAction* Recent(int index) { return frame->Action(ID_FILE_MRU_FILE1 + index); }
  // Leaves a converted result behind, so that opening another file has to ask first.
  void TabToComma() {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_TAB_TO_COMMA);
  }
};

TEST_F(OpeningTest, ADroppedFileOpensAsOpenWouldTheQuestionIncluded) {
  StartFrame();
  const std::string first = files.Write("a.txt", "a\tb\r\n");
  Drop(first);
  EXPECT_EQ(view().files().source_path, first);
  EXPECT_EQ(frame->windowTitle().toStdString(), "KUVANE for Win 3.1  変換ファイル:a.txt");
  TabToComma();
  const std::string second = files.Write("b.txt", "b\r\n");
  {
    ModalScript script;
    script.Press(QMessageBox::No);
    Drop(second);
    EXPECT_EQ(script.shown.size(), 1u);
  }
  EXPECT_EQ(view().files().source_path, first) << "No keeps the work";
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Drop(second);
  }
  EXPECT_EQ(view().files().source_path, second);
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=1");
  // Not a file: refused at the door.
  QMimeData data;
  data.setUrls({QUrl(QStringLiteral("https://example.invalid/a.txt"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(OpeningTest, TheLastFourFilesOpenedAreInTheFileMenuAndKeptInTheProfile) {
  StartFrame();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Recent(i)->isVisible()) << i;
  std::vector<std::string> paths;
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
    paths.push_back(files.Write(name, std::string(name) + "\r\n"));
    Open(paths.back());
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Recent(i)->isVisible());
    EXPECT_TRUE(Recent(i)->text().endsWith(QString::fromStdString(paths[4 - i])));
    EXPECT_TRUE(Recent(i)->text().startsWith(QStringLiteral("&%1 ").arg(i + 1)));
  }
  // The third entry opens 3.txt and comes first.
  Trigger(ID_FILE_MRU_FILE3);
  EXPECT_EQ(view().files().source_path, paths[2]);
  EXPECT_TRUE(Recent(0)->text().endsWith(QString::fromStdString(paths[2])));
  EXPECT_TRUE(Recent(1)->text().endsWith(QString::fromStdString(paths[4])));
  frame->close();
  EXPECT_EQ(profile->GetString("Recent File List", "File1", ""), paths[2]);
  EXPECT_EQ(profile->GetString("Recent File List", "File4", ""), paths[1]);
  frame.reset();

  // The next start shows them again, and its dialogs begin where the last file was.
  const std::string elsewhere = (files.path() / "sub").string();
  fs::create_directories(elsewhere);
  StartFrame();
  EXPECT_TRUE(Recent(3)->isVisible());
  ModalScript script;
  QString start;
  script.Then([&](QDialog& dialog) {
    start = qobject_cast<QFileDialog*>(&dialog)->directory().absolutePath();
    auto* chooser = qobject_cast<QFileDialog*>(&dialog);
    chooser->selectFile(QString::fromStdString(WriteAndReturn(elsewhere + "/x.txt")));
    dialog.accept();
  });
  script.Then([&](QDialog& dialog) {
    start = qobject_cast<QFileDialog*>(&dialog)->directory().absolutePath();
    dialog.reject();
  });
  Trigger(ID_FILE_OPEN);
  EXPECT_EQ(start.toStdString(), files.path().string());
  Trigger(ID_FILE_OPEN);
  EXPECT_EQ(start.toStdString(), elsewhere);
}

TEST_F(OpeningTest, AMissingRecentFileFailsAsOpenDoesAndTheViewShowsWhatIsLeft) {
  StartFrame();
  const std::string gone = files.Write("gone.txt", "x\r\n");
  Open(files.Write("a.txt", "a\r\n"));
  Open(gone);
  Open(files.Write("b.txt", "b\r\n"));
  fs::remove(gone);
  ModalScript script;
  script.Press(QMessageBox::Ok);
  Trigger(ID_FILE_MRU_FILE2);
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0].text.toStdString(), "コマンドは失敗しました。");
  // A source that cannot be read leaves b.txt loaded: its text under its own caption.
  EXPECT_EQ(frame->windowTitle().toStdString(), "KUVANE for Win 3.1  変換ファイル:b.txt");
  EXPECT_EQ(view().files().source_path, files.File("b.txt"));
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=1");
}

TEST_F(OpeningTest, TheFileDialogWritesNothingOutsideTheProgramsDirectory) {
  StartFrame();
  Open(files.Write("a.txt", "a\r\n"));
  {
    ModalScript script;
    // Cancelling is enough for the check: Qt's own file dialog can store its state in a settings
    // file even when no file is chosen.
    script.CancelDialog();
    Trigger(ID_FILE_OPEN);
  }
  frame->close();
  // The frame is destroyed before the directory is searched, so anything written on the way out is
  // found too.
  frame.reset();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(config.path())) {
    const fs::path relative = fs::relative(entry.path(), config.path());
    // Looks at the first part of the relative path, so kuvane/KUVANE.INI passes and a file beside
    // the kuvane directory does not.
    EXPECT_EQ(*relative.begin(), fs::path("kuvane")) << relative;
  }
}

// The names the file dialog lists in its directory, once it lists `shown`.
QStringList ListedNames(QDialog& dialog, const QString& shown) {
  auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
  EXPECT_NE(list, nullptr);
  if (list == nullptr) return {};
  const auto names = [list] {
    QStringList listed;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
      listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
    return listed;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return names().contains(shown); }, 20000));
  return names();
}

// Save As names no work file and replaces a file only when told; Enter and Esc keep it. Save
// then writes what Save As wrote.
TEST_F(OpeningTest, SaveAsHidesTheWorkFilesAndAsksBeforeReplacing) {
  StartFrame();
  const std::string source = files.Write("a.txt", "a\tb\r\n");
  Open(source);
  TabToComma();
  files.Write("___WORK3.TMP", "another window's\r\n");
  const std::string precious = files.Write("precious.txt", "precious\r\n");
  files.Write("other.dat", "");
  const auto answer = [](Qt::Key key) {
    return [key](QDialog& box) {
      EXPECT_EQ(qobject_cast<QMessageBox*>(&box)->defaultButton()->objectName().toStdString(),
                "cancel");
      QTest::keyClick(&box, key);
    };
  };
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    ModalScript script;
    script
        .Then([&](QDialog& dialog) {
          // 全部(*.*): the filter that lists every file.
          auto* chooser = qobject_cast<QFileDialog*>(&dialog);
          ASSERT_NE(chooser, nullptr);
          chooser->selectNameFilter(chooser->nameFilters().back());
          // A name only 全部 lists shows that the filter has been applied.
          const QStringList names = ListedNames(dialog, QStringLiteral("other.dat"));
          EXPECT_TRUE(names.contains(QStringLiteral("a.txt"))) << names.join(' ').toStdString();
          EXPECT_TRUE(names.contains(QStringLiteral("precious.txt")));
          for (const char* work : {"___WORK1.TMP", "___WORK2.TMP", "___WORK3.TMP"})
            EXPECT_FALSE(names.contains(QString::fromLatin1(work))) << work;
          // Typed, as a person would: the name filter's change has cleared any selection.
          Control<QLineEdit>(dialog, "fileNameEdit")->setText(QStringLiteral("precious.txt"));
          EXPECT_TRUE(QTest::qWaitFor([&] {
            return chooser->selectedFiles() == QStringList(QString::fromStdString(precious));
          })) << chooser->selectedFiles().join(' ').toStdString();
          dialog.accept();
        })
        .Then(answer(key));
    Trigger(ID_FILE_SAVE_AS);
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].text.toStdString(), "precious.txt は既にあります。置き換えますか？");
    EXPECT_EQ(ReadFileBytes(precious), "precious\r\n") << key;
    EXPECT_FALSE(view().files().saved);
  }
  {
    ModalScript script;
    script.PickFile(precious).Then([](QDialog& box) { Click(box, "replace"); });
    Trigger(ID_FILE_SAVE_AS);
  }
  EXPECT_EQ(ReadFileBytes(precious), "a,b\r\n");
  EXPECT_EQ(frame->windowTitle().toStdString(), "KUVANE for Win 3.1  変換ファイル:precious.txt");
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_COMMA_TO_TAB);
  }
  {
    ModalScript script;
    script.Press(QMessageBox::Yes);
    Trigger(ID_FILE_SAVE);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text.toStdString(),
              "変換されたファイルを上書き保存します:\n" + precious);
  }
  EXPECT_EQ(ReadFileBytes(precious), "a\tb\r\n");
  EXPECT_EQ(ReadFileBytes(source), "a\tb\r\n");
  EXPECT_EQ(ReadFileBytes(files.File("___WORK3.TMP")), "another window's\r\n");
}

TEST_F(OpeningTest, AProfileThatCannotBeReadIsToldOnceAndNeverWritten) {
  EnsureApplication();
  const fs::path ini = config.path() / "kuvane" / "KUVANE.INI";
  // A directory in its place cannot be read, not even by root.
  fs::create_directories(ini / "x");
  {
    ModalScript script;
    script.Press(QMessageBox::Ok);
    // The warning comes up during the start, so the script must already be in place.
    StartFrame();
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text.toStdString(),
              "設定ファイル " + ini.string() +
                  " を読み込めません。既定の設定で始めます。このファイルには書き込みません。");
    EXPECT_EQ(script.shown[0].icon, QMessageBox::Warning);
  }
  // Gives the recent files something new to store, so that the close would have a reason to write.
  Open(files.Write("a.txt", "a\r\n"));
  ModalScript quiet;  // no second word, and no failure to write at exit
  frame->close();
  EXPECT_TRUE(quiet.shown.empty());
  EXPECT_TRUE(fs::is_directory(ini));
  frame.reset();

  // The second half depends on a file mode that denies reading, which does not hold for root.
  if (::geteuid() == 0) return;  // root reads any file
  fs::remove_all(ini);
  WriteFileBytes(ini.string(), "[TAB]\r\nTAB\x8C\x85\x90\x94=8\r\n");
  fs::permissions(ini, fs::perms::none);
  {
    ModalScript script;
    script.Press(QMessageBox::Ok);
    StartFrame();
    EXPECT_EQ(script.shown.size(), 1u);
  }
  frame->close();
  frame.reset();
  // The test needs the permission back to read the file itself; the bytes must be the same after a
  // full start and close.
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFileBytes(ini.string()), "[TAB]\r\nTAB\x8C\x85\x90\x94=8\r\n");
}

TEST_F(OpeningTest, AWindowStoredOffEveryScreenOpensOnOne) {
  EnsureApplication();
  fs::create_directories(config.path() / "kuvane");
  // Must be there before the start, which reads it. The edges give a window 400 wide (-31600 +
  // 32000) and 300 high (-31700 + 32000).
  WriteFileBytes((config.path() / "kuvane" / "KUVANE.INI").string(),
                 "[WINDOW]\r\nLEFT=-32000\r\nTOP=-32000\r\nRIGHT=-31600\r\nBOTTOM=-31700\r\n");
  StartFrame();
  const QRect screen = frame->screen()->availableGeometry();
  EXPECT_TRUE(screen.intersects(frame->frameGeometry())) << "the window is on the screen";
  EXPECT_EQ(frame->frameGeometry().size(), QSize(400, 300)) << "its size kept";
}

// The program as the desktop starts it, with the file it is given: it opens it at once.
TEST(CommandLine, TheProgramOpensTheFileItIsGiven) {
  TempDir config;
  TempDir dir;
  const std::string source = dir.Write("given.txt", "one\r\ntwo\r\n");
  const pid_t child = StartWindowOn(source, config);
  // Open copies the file into the first work file beside it.
  const std::string work = dir.File("___WORK1.TMP");
  const bool opened = WaitForWorkFile(work, "one\r\ntwo\r\n");
  ::kill(child, SIGTERM);
  WaitStatus(child);
  EXPECT_TRUE(opened) << "the work file of given.txt never appeared";
  EXPECT_EQ(dir.Read("given.txt"), "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace kuvane::testing
