// What every dialog shares: its layout from dialog units of its font, and Enter pressing the
// focused button.

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "dialog_fixture.h"
#include "ui/about_dialog.h"
#include "ui/normalisation_dialogs.h"
#include "ui/radio_dialog.h"
#include "ui/radio_layouts.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

TEST(DialogUnits, ScaleByAQuarterOfTheAverageWidthAndAnEighthOfTheHeight) {
  const DialogUnits units(7, 13);
  EXPECT_EQ(units.ToPixels(4, 8, 40, 16), QRect(7, 13, 70, 26));
  EXPECT_EQ(units.X(1), 2);  // 1.75 rounds to 2
  EXPECT_EQ(units.Y(3), 5);  // 4.875 rounds to 5
}

TEST(DialogLayout, EachDialogIsLaidOutFromItsFontInDialogUnits) {
  EnsureApplication();
  struct Case {
    std::function<std::unique_ptr<DialogBase>()> make;
    const char* caption;
    const char* family;
    int width, height;
    QRect ok;  // the OK button, in dialog units
  };
  const std::vector<Case> cases = {
      {[] { return std::make_unique<RadioDialog>(kWidthDialog, std::vector<std::int16_t>(5)); },
       "文字の変換", "IPAMincho", 207, 148, QRect(140, 115, 60, 14)},
      {[] { return std::make_unique<RadioDialog>(kSymbolDialog, std::vector<std::int16_t>(7)); },
       "半角記号変換", "IPAGothic", 227, 128, QRect(170, 95, 50, 14)},
      {[] { return std::make_unique<RadioDialog>(kCaseDialog, std::vector<std::int16_t>{0}); },
       "英字の大文字・小文字変換", "IPAMincho", 185, 43, QRect(129, 6, 50, 14)},
      {[] { return std::make_unique<RadioDialog>(kKanaDialog, std::vector<std::int16_t>{0}); },
       "全角カタカナ←→ひらがな", "IPAGothic", 172, 58, QRect(115, 15, 50, 14)},
      {[] { return std::make_unique<RadioDialog>(kTabWidthDialog, std::vector<std::int16_t>{4}); },
       "タブの桁数設定", "IPAMincho", 137, 93, QRect(80, 10, 50, 14)},
      {[] { return std::make_unique<UnifyCodesDialog>(); }, "機種依存文字の統一", "IPAGothic", 230,
       62, QRect(173, 6, 50, 14)},
      {[] { return std::make_unique<RadioDialog>(kJisX0208Dialog, std::vector<std::int16_t>{0}); },
       "JIS第一・第二水準へ", "IPAGothic", 220, 86, QRect(163, 6, 50, 14)},
      {[] { return std::make_unique<DashDialog>(DashOptions{}); }, "長音・ハイフンの統一",
       "IPAGothic", 260, 60, QRect(203, 6, 50, 14)},
      {[] { return std::make_unique<AboutDialog>(); }, "KUVANE for Windows3.1 のﾊﾞｰｼﾞｮﾝ情報",
       "IPAGothic", 172, 71, QRect(134, 6, 32, 14)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<DialogBase> dialog = c.make();
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(QFontInfo(dialog->font()).family().toStdString(), c.family);
    const DialogUnits& units = dialog->units();
    EXPECT_EQ(units.base_y(), QFontMetrics(dialog->font()).height());
    EXPECT_EQ(dialog->size(), QSize(units.X(c.width), units.Y(c.height)));
    auto* ok = Control<QAbstractButton>(*dialog, "1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->geometry(), units.ToPixels(c.ok.x(), c.ok.y(), c.ok.width(), c.ok.height()));
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dialog->palette().color(QPalette::WindowText), QColor(Qt::black));
  }
}

TEST_F(DialogTest, EnterOnAFocusedButtonPressesThatButton) {
  const std::string source = files.Write("a.txt", "\x82\x81\r\n");  // ａ
  Open(source);
  const std::string secret = files.Write("secret.txt", "A");
  struct Case {
    const char* what;
    int command;
    bool cipher;  // the cipher asks before its dialog
  };
  for (const Case& c :
       {Case{"width", ID_CONVERT_WIDTH, false}, Case{"tab width", ID_TAB_WIDTH, false},
        Case{"case", ID_CONVERT_CASE, false}, Case{"cipher", ID_FILE_CIPHER, true},
        Case{"deletion list", ID_DELETE_BY_LIST1, false}}) {
    SCOPED_TRACE(c.what);
    const ConversionSettings before = view().settings();
    ModalScript script;
    if (c.cipher) script.Press(QMessageBox::Yes).PickFile(secret);
    script.Then([](QDialog& dialog) { PressEnterOn(Control<QWidget>(dialog, "2")); });
    if (c.cipher) script.Press(QMessageBox::Ok);  // "中止します"
    Trigger(c.command);
    EXPECT_FALSE(frame->Action(ID_FILE_SAVE)->isEnabled()) << "no pass ran";
    EXPECT_EQ(view().settings(), before);
  }
  EXPECT_EQ(files.Read("secret.txt"), "A");
  EXPECT_EQ(files.Read("a.txt"), "\x82\x81\r\n");
}

}  // namespace
}  // namespace kuvane::testing
