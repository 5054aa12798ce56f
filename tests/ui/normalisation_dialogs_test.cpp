// The dialogs of code unification, JIS X 0208 and dash unification: each runs its pass only on
// OK and stores what it shows.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialog_fixture.h"
#include "ui/normalisation_dialogs.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

// Vendor characters and dashes of every kind the three dialogs choose among.
class NormalisingDialogTest : public DialogTest {
 protected:
  void OpenSample() {
    // ≒ (NEC 8790), ① and 纊 (NEC-selected ED40); カ-ド, ｶｰｰﾄﾞ and 1ー2.
    Open(files.Write("v.txt", kSample));
  }
  std::string Result() { return ReadFileBytes(view().files().current_work); }
  static constexpr char kSample[] =
      "\x87\x90\x87\x40\xed\x40\r\n\x83\x4a-\x83\x68 \xb6\xb0\xb0\xc4\xde 1\x81\x5b"
      "2\r\n";
};

TEST_F(NormalisingDialogTest, UnifyCodesRunsOnlyOnOk) {
  OpenSample();
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      EXPECT_NE(Control<QLabel>(dialog, "text"), nullptr);
      Click(dialog, "2");
    });
    Trigger(ID_CONVERT_UNIFY_CODES);
  }
  EXPECT_FALSE(view().files().converted);
  {
    ModalScript script;
    script.Then([](QDialog& dialog) { Click(dialog, "1"); });
    Trigger(ID_CONVERT_UNIFY_CODES);
  }
  EXPECT_TRUE(view().files().converted);
  EXPECT_EQ(Result(),
            "\x81\xe0\x87\x40\xfa\x5c\r\n\x83\x4a-\x83\x68 \xb6\xb0\xb0\xc4\xde 1\x81\x5b"
            "2\r\n");
}

TEST_F(NormalisingDialogTest, JisX0208DialogShowsTheStoredWidthAndStoresItOnlyOnOk) {
  OpenSample();
  ConversionSettings& settings = view().settings();
  settings.JisWidth = 7;  // any value but 0 shows, and runs, as full width
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      EXPECT_FALSE(Checked(dialog, "113"));
      EXPECT_TRUE(Checked(dialog, "114"));
      Click(dialog, "113");
      Click(dialog, "2");
    });
    Trigger(ID_CONVERT_JIS_X0208);
  }
  EXPECT_EQ(settings.JisWidth, 7);
  EXPECT_FALSE(view().files().converted);
  {
    ModalScript script;
    script.Then([](QDialog& dialog) { Click(dialog, "1"); });
    Trigger(ID_CONVERT_JIS_X0208);
  }
  EXPECT_EQ(settings.JisWidth, 1);
  EXPECT_EQ(Result(),
            "\x81\xe0\x82\x50\xed\x40\r\n\x83\x4a-\x83\x68 \xb6\xb0\xb0\xc4\xde 1\x81\x5b"
            "2\r\n");
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      EXPECT_TRUE(Checked(dialog, "114"));
      Click(dialog, "113");
      Click(dialog, "1");
    });
    Trigger(ID_CONVERT_JIS_X0208);
  }
  EXPECT_EQ(settings.JisWidth, 0);
}

TEST_F(NormalisingDialogTest, DashDialogBindsEachRuleToItsOwnBox) {
  OpenSample();
  ConversionSettings& settings = view().settings();
  settings.Dashes = {1, 0, -3};
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      EXPECT_TRUE(Checked(dialog, "113"));
      EXPECT_FALSE(Checked(dialog, "114"));
      EXPECT_TRUE(Checked(dialog, "115"));
      Click(dialog, "114");
      Click(dialog, "2");
    });
    Trigger(ID_CONVERT_DASHES);
  }
  EXPECT_EQ(settings.Dashes, (DashOptions{1, 0, -3}));
  EXPECT_FALSE(view().files().converted);
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      Click(dialog, "115");  // joining off: the two ｰ stay
      Click(dialog, "114");
      Click(dialog, "1");
    });
    Trigger(ID_CONVERT_DASHES);
  }
  EXPECT_EQ(settings.Dashes, (DashOptions{1, 1, 0}));
  EXPECT_EQ(Result(),
            "\x87\x90\x87\x40\xed\x40\r\n\x83\x4a\x81\x5b\x83\x68 \xb6\xb0\xb0\xc4\xde "
            "1-2\r\n");
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      Click(dialog, "113");
      Click(dialog, "114");
      Click(dialog, "115");
      Click(dialog, "1");
    });
    Trigger(ID_CONVERT_DASHES);
  }
  EXPECT_EQ(settings.Dashes, (DashOptions{0, 0, 1}));
  EXPECT_EQ(Result(),
            "\x87\x90\x87\x40\xed\x40\r\n\x83\x4a\x81\x5b\x83\x68 \xb6\xb0\xc4\xde "
            "1-2\r\n");
}

TEST_F(NormalisingDialogTest, TheJisX0208CountStaysInPaneZeroUntilTheNextCommand) {
  OpenSample();
  ModalScript script;
  script.Then([](QDialog& dialog) { Click(dialog, "1"); });
  Trigger(ID_CONVERT_JIS_X0208);
  EXPECT_EQ(Pane(0).toStdString(), "JIS第一・第二水準にない文字: 1");
  Trigger(ID_VIEW_SOURCE);
  EXPECT_EQ(Pane(0).toStdString(), "ﾚﾃﾞｨ");
}

}  // namespace
}  // namespace kuvane::testing
