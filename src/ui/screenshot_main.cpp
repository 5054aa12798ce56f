// Makes the README's picture of the window: opens a Japanese sample file, converts it and saves
// the window's image. Usage: kuvane-screenshot OUTPUT.png
//
// The profile and the sample live in a temporary directory, so the user's own KUVANE.INI is
// never touched.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>

#include "ui/command_table.h"
#include "ui/kuvane_app.h"
#include "ui/kuvane_view.h"
#include "ui/main_frame.h"
#include "ui/modal.h"
#include "ui/sjis_text.h"

namespace {

const char kSample[] =
    "ＫＵＶＡＮＥ　変換サンプル\r\n"
    "\r\n"
    "ﾊﾝｶｸｶﾀｶﾅ ﾉ ﾌﾞﾝｼｮｳ ｦ ｾﾞﾝｶｸ ﾆ ﾍﾝｶﾝ ｼﾏｽ｡\r\n"
    "品名\t数量\t単価\r\n"
    "ﾘﾝｺﾞ\t12\t￥100\r\n"
    "ﾐｶﾝ\t30\t￥45\r\n"
    "\r\n"
    "Ｆｕｌｌｗｉｄｔｈ　ＡＢＣ　１２３ → ﾊﾝｶｸ\r\n"
    "「かぎかっこ」と（まるかっこ）、句読点。\r\n";

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kuvane-screenshot OUTPUT.png\n");
    return 2;
  }
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  QApplication application(argc, argv);

  const QString sample = dir.filePath(QStringLiteral("sample.txt"));
  {
    QFile file(sample);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    const std::string bytes = kuvane::ui::QStringToSjis(QString::fromUtf8(kSample)).value();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  kuvane::ui::KuvaneApp app;
  app.InitInstance();
  kuvane::ui::MainFrame* frame = app.frame();

  // The person at the window: picks the sample, then widens the katakana and narrows the
  // letters and digits.
  std::deque<std::function<void(QDialog&)>> answers;
  answers.push_back([&](QDialog& dialog) {
    auto& files = static_cast<QFileDialog&>(dialog);
    files.selectFile(sample);
    dialog.accept();  // QFileDialog checks the chosen name as its OK button does
  });
  answers.push_back([](QDialog& dialog) {
    for (const char* id : {"120", "127", "134"})
      dialog.findChild<QAbstractButton*>(QString::fromLatin1(id))->click();
    dialog.findChild<QAbstractButton*>(QStringLiteral("1"))->click();
  });
  // At the end the work is left unsaved: the question at closing is answered 保存しない.
  answers.push_back([](QDialog& dialog) {
    dialog.findChild<QAbstractButton*>(QStringLiteral("discard"))->click();
  });
  kuvane::ui::SetModalHook([&](QDialog& dialog) {
    if (answers.empty()) {
      dialog.reject();
      return;
    }
    auto answer = std::move(answers.front());
    answers.pop_front();
    answer(dialog);
  });

  int status = 1;
  QTimer::singleShot(0, frame, [&] {
    frame->Dispatch(kuvane::ID_FILE_OPEN);
    frame->Dispatch(kuvane::ID_CONVERT_WIDTH);
    // The price table selected, as a drag over its rows leaves it.
    frame->view()->SelectRows(3, 5);
    QTimer::singleShot(300, frame, [&] {
      status = frame->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
      frame->close();
      QApplication::quit();
    });
  });
  QApplication::exec();
  return status;
}
