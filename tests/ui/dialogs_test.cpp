// The dialogs: layout from dialog units, data exchange, refusals, and the deletion-list flows
// with what they store in the profile.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <memory>
#include <set>

#include "cipher/cipher.h"
#include "commands/command_registry.h"
#include "kuvane_version.h"
#include "ui/about_dialog.h"
#include "ui/cipher_dialog.h"
#include "ui/command_table.h"
#include "ui/del_list_dialog.h"
#include "ui/kuvane_view.h"
#include "ui/normalisation_dialogs.h"
#include "ui/radio_layouts.h"
#include "ui/sjis_text.h"
#include "ui_test_support.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

// Gives false also when Control returns null, so only a true result shows that the button is
// there.
bool Checked(QWidget& dialog, const char* id) {
  auto* radio = Control<QAbstractButton>(dialog, id);
  return radio != nullptr && radio->isChecked();
}

// One horizontal unit is a quarter of the first base, one vertical unit an eighth of the second.
// With bases 7 and 13, x = 4 gives 4 * 7 / 4 = 7 and height 16 gives 16 * 13 / 8 = 26. The last
// two checks tell rounding from truncation, which would give 1 and 4.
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

class DialogTest : public FrameTest {
 protected:
  // The frame is started here, so a test can use view() and Trigger from its first line. The
  // source is opened by the test, as several need one of their own or none.
  void SetUp() override {
    FrameTest::SetUp();
    StartFrame();
  }
  // The half-width ｶﾅ gives a width pass something to change, while abc shows whether the letters
  // were left alone.
  void OpenSample() { Open(files.Write("a.txt", "abc\r\n" + Sjis("ｶﾅ") + "\r\n")); }
};

TEST_F(DialogTest, WidthDialogShowsTheStoredChoicesAndStoresThemOnlyOnOk) {
  OpenSample();
  ConversionSettings& settings = view().settings();
  settings.WidthOptions = {0, 2, 7, 1, 0};  // 7 lies outside its group: nothing is checked
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      EXPECT_TRUE(Checked(dialog, "113"));
      EXPECT_TRUE(Checked(dialog, "121"));
      for (const char* id : {"123", "126", "127"}) EXPECT_FALSE(Checked(dialog, id)) << id;
      EXPECT_TRUE(Checked(dialog, "133"));
      Click(dialog, "120");  // katakana to full width
      Click(dialog, "127");
      Click(dialog, "2");  // cancel
    });
    Trigger(ID_CONVERT_WIDTH);
  }
  EXPECT_EQ(settings.WidthOptions.katakana, 2);
  EXPECT_EQ(settings.WidthOptions.alpha, 7);
  EXPECT_FALSE(view().files().converted);
  {
    ModalScript script;
    script.Then([](QDialog& dialog) {
      Click(dialog, "120");
      Click(dialog, "127");
      Click(dialog, "1");
    });
    Trigger(ID_CONVERT_WIDTH);
  }
  EXPECT_EQ(settings.WidthOptions.hiragana, 0);
  EXPECT_EQ(settings.WidthOptions.katakana, 1);
  EXPECT_EQ(settings.WidthOptions.alpha, 2);
  EXPECT_EQ(settings.WidthOptions.digit, 1);
  EXPECT_TRUE(view().files().converted);
  EXPECT_EQ(ReadFileBytes(view().files().current_work), "abc\r\n" + Sjis("カナ") + "\r\n");
}

// Every group starts from a value of its own and ends with another, so a group bound to the wrong
// field shows or stores the wrong button.
TEST_F(DialogTest, EachRadioGroupIsBoundToItsOwnField) {
  OpenSample();
  ConversionSettings& settings = view().settings();
  // Button ids do not run on evenly within a group, so they cannot be computed from the index. The
  // second group is 116, 120, 121, 122: its 3 shows as 122, and the click on 116 below stores 0.
  // The -1 of the third group leaves 123, 126 and 127 all unchecked.
  settings.WidthOptions = {1, 3, -1, 0, 2};
  settings.SymbolOptions = {2, 1, 0, -1, 2, 1, 0};
  // Both lists are needed: the first finds a group that shows nothing, the second a group that
  // shows a neighbour's value or marks a button for -1.
  auto expect_checked = [](QDialog& dialog, std::initializer_list<const char*> checked,
                           std::initializer_list<const char*> unchecked) {
    for (const char* id : checked) EXPECT_TRUE(Checked(dialog, id)) << id;
    for (const char* id : unchecked) EXPECT_FALSE(Checked(dialog, id)) << id;
  };
  ModalScript script;
  script
      .Then([&](QDialog& dialog) {
        expect_checked(
            dialog, {"114", "122", "128", "139"},
            {"113", "115", "116", "120", "121", "123", "126", "127", "133", "134", "135", "138"});
        for (const char* id : {"115", "116", "126", "134", "135"}) Click(dialog, id);
        Click(dialog, "1");
      })
      .Then([&](QDialog& dialog) {
        expect_checked(dialog, {"139", "141", "119", "148", "149", "122"},
                       {"137", "138", "140", "142", "143", "144", "124", "145", "146", "147", "150",
                        "151", "152"});
        for (const char* id : {"137", "142", "143", "146", "147", "152"}) Click(dialog, id);
        Click(dialog, "1");
      });
  Trigger(ID_CONVERT_WIDTH);
  Trigger(ID_CONVERT_SYMBOL);
  // One click in each of the five groups: 115 gives 2, 116 gives 0, 126 gives 1, 134 gives 2 and
  // 135 gives 0.
  EXPECT_EQ(settings.WidthOptions, (WidthGroupOptions{2, 0, 1, 2, 0}));
  // The sixth group is not clicked, so its 1 has to survive the exchange. The fourth starts from
  // -1 with nothing checked and takes 2 from button 146.
  EXPECT_EQ(settings.SymbolOptions, (SymbolGroupOptions{0, 2, 1, 2, 1, 1, 2}));
}

// The three steps are consumed in the order of the three Trigger calls below, one dialog each, so
// the two sequences must be kept in step.
TEST_F(DialogTest, RadioDialogsExchangeTheZeroBasedIndex) {
  OpenSample();
  ConversionSettings& settings = view().settings();
  // The first three values show as 137 (index 0), 141 (index 1) and 144 (index 2) in their groups.
  // The final -1 leaves 122, 151 and 152 unchecked until 152 is clicked, which stores 2.
  settings.SymbolOptions = {0, 1, 2, 0, 1, 2, -1};
  settings.CaseMode = 1;
  settings.KanaMode = 0;
  ModalScript script;
  script
      .Then([](QDialog& dialog) {
        EXPECT_TRUE(Checked(dialog, "137"));
        EXPECT_TRUE(Checked(dialog, "141"));
        EXPECT_TRUE(Checked(dialog, "144"));
        for (const char* id : {"122", "151", "152"}) EXPECT_FALSE(Checked(dialog, id)) << id;
        Click(dialog, "152");  // group 7: half width
        Click(dialog, "1");
      })
      .Then([](QDialog& dialog) {
        EXPECT_TRUE(Checked(dialog, "114"));
        Click(dialog, "113");
        Click(dialog, "1");
      })
      .Then([](QDialog& dialog) {
        EXPECT_TRUE(Checked(dialog, "145"));
        Click(dialog, "146");
        Click(dialog, "1");
      });
  Trigger(ID_CONVERT_SYMBOL);
  Trigger(ID_CONVERT_CASE);
  Trigger(ID_CONVERT_KANA);
  EXPECT_EQ(settings.SymbolOptions[6], 2);
  EXPECT_EQ(settings.SymbolOptions[1], 1);
  EXPECT_EQ(settings.CaseMode, 0);
  EXPECT_EQ(settings.KanaMode, 1);
}

// The radio dialogs as a person meets them: the group captions, the tab stops in order with
// their texts, and the default button. Opened on values no button shows, so that every button of
// a group is a tab stop (the JIS X 0208 width always shows one).
TEST_F(DialogTest, EachRadioDialogTabsThroughItsControlsInTemplateOrder) {
  struct Case {
    const char* name;
    std::function<bool(QtHost&)> ask;
    std::set<std::string> captions;
    std::vector<std::string> stops;  // "id text"
  };
  WidthGroupOptions width{-1, -1, -1, -1, -1};
  SymbolGroupOptions symbols{-1, -1, -1, -1, -1, -1, -1};
  std::int16_t mode = -1;
  std::int16_t tab_width = 3;
  std::int16_t jis_width = 0;
  const std::vector<Case> cases = {
      {"width",
       [&](QtHost& host) { return Ask<DialogKind::Width>(host, width); },
       {"ひらがな→半角カタカナ", "カタカナ", "アルファベット", "数字", "その他"},
       {"113 無変換", "114 半角", "115 半角濁音なし", "116 無変換", "120 全角", "121 半角",
        "122 半角濁音なし", "123 無変換", "126 全角", "127 半角", "128 無変換", "133 全角",
        "134 半角", "135 無変換", "138 全角", "139 半角", "1 実行", "2 ｷｬﾝｾﾙ"}},
      {"symbols",
       [&](QtHost& host) { return Ask<DialogKind::Symbols>(host, symbols); },
       {"、，．。", "’”‘", "：；・", "＜＞（）｛｝［］「」", "＋－＊／＝",
        "！＃＄％＆￥＾？＠｜￣＿", "ー"},
       {"137 無変換", "138 全角", "139 半角", "140 無変換", "141 全角", "142 半角",
        "119 無変換", "143 全角", "144 半角", "124 無変換", "145 全角", "146 半角",
        "120 無変換", "147 全角", "148 半角", "121 無変換", "149 全角", "150 半角",
        "122 無変換", "151 全角", "152 半角", "1 実行",     "2 ｷｬﾝｾﾙ"}},
      {"case",
       [&](QtHost& host) { return Ask<DialogKind::Case>(host, mode); },
       {"英字は大文字・小文字で統一"},
       {"113 Ａ／A", "114 ａ／a", "1 実行", "2 ｷｬﾝｾﾙ"}},
      {"kana",
       [&](QtHost& host) { return Ask<DialogKind::Kana>(host, mode); },
       {"変換モード"},
       {"1 OK", "2 ｷｬﾝｾﾙ", "145 カタカナ→ひらがな", "146 ひらがな→カタカナ"}},
      {"tab width",
       [&](QtHost& host) { return Ask<DialogKind::TabWidth>(host, tab_width); },
       {"タブ桁数"},
       {"113 ×２", "114 ×４", "115 ×６", "116 ×８", "117 ×１０", "1 OK", "2 ｷｬﾝｾﾙ"}},
      {"jis x0208",
       [&](QtHost& host) { return Ask<DialogKind::JisX0208>(host, jis_width); },
       {"英字・数字"},
       {"113 半角（IV）", "1 実行", "2 ｷｬﾝｾﾙ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> captions;
    std::vector<std::string> stops;
    QString default_button;
    ModalScript script;
    script.Then([&](QDialog& dialog) {
      for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        captions.insert(box->title().toStdString());
      for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        auto* button = qobject_cast<QAbstractButton*>(w);
        stops.push_back(w->objectName().toStdString() + " " +
                        (button != nullptr ? button->text().toStdString() : std::string()));
        auto* push = qobject_cast<QPushButton*>(w);
        if (push != nullptr && push->isDefault()) default_button = push->objectName();
      }
      Click(dialog, "2");
    });
    EXPECT_FALSE(c.ask(frame->host()));
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(stops, c.stops);
    EXPECT_EQ(default_button.toStdString(), "1");
  }
}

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
  // The one character counted is 纊. ≒ and ① also lie outside the set, but the pass replaces them.
  EXPECT_EQ(Pane(0).toStdString(), "JIS第一・第二水準にない文字: 1");
  Trigger(ID_VIEW_SOURCE);
  EXPECT_EQ(Pane(0).toStdString(), "ﾚﾃﾞｨ");
}

// Width 3 matches no button. OK with nothing checked must leave it alone and not store the first
// button's width. Each of the two steps answers one of the two Trigger calls.
TEST_F(DialogTest, TabWidthDialogKeepsAWidthItCannotShow) {
  view().settings().TabWidth = 3;
  ModalScript script;
  script
      .Then([](QDialog& dialog) {
        for (const char* id : {"113", "114", "115", "116", "117"})
          EXPECT_FALSE(Checked(dialog, id)) << id;
        Click(dialog, "1");  // OK with nothing chosen
      })
      .Then([](QDialog& dialog) {
        Click(dialog, "117");
        Click(dialog, "1");
      });
  Trigger(ID_TAB_WIDTH);
  EXPECT_EQ(view().settings().TabWidth, 3);
  Trigger(ID_TAB_WIDTH);
  EXPECT_EQ(view().settings().TabWidth, 10);
}

// The setting holds the width itself, not the button's index as in the other radio dialogs: 113 to
// 117 stand for 2, 4, 6, 8 and 10.
TEST_F(DialogTest, TabWidthDialogShowsTheStoredWidthAsItsButtonAndStoresTheChosenOne) {
  struct Case {
    std::int16_t stored;
    const char* checked;  // nullptr: no button
    const char* click;    // nullptr: none
    bool ok;
    std::int16_t result;
  };
  // Each row starts from its own stored value, so the order does not matter. {10, "117", "115",
  // false, 10} clicks the button for 6 and cancels, so 10 stays. {0, nullptr, nullptr, true, 0}
  // accepts with nothing checked, and 0 stays.
  const Case cases[] = {
      {2, "113", "117", true, 10},     {4, "114", "116", true, 8},
      {6, "115", nullptr, true, 6},    {8, "116", "114", true, 4},
      {10, "117", "113", true, 2},     {10, "117", "115", false, 10},
      {3, nullptr, "115", true, 6},    {0, nullptr, nullptr, true, 0},
      {-2, nullptr, "113", false, -2}, {12, nullptr, "114", true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    view().settings().TabWidth = c.stored;
    ModalScript script;
    script.Then([&](QDialog& dialog) {
      for (const char* id : {"113", "114", "115", "116", "117"}) {
        // One comparison covers both kinds of row: where no button is expected, the right side is
        // false for all five ids.
        EXPECT_EQ(Checked(dialog, id), c.checked != nullptr && std::string(id) == c.checked) << id;
      }
      if (c.click != nullptr) Click(dialog, c.click);
      Click(dialog, c.ok ? "1" : "2");
    });
    Trigger(ID_TAB_WIDTH);
    EXPECT_EQ(view().settings().TabWidth, c.result);
  }
}

class CipherDialogTest : public DialogTest {
 protected:
  // Runs the cipher command on `path` up to its dialog, which `step` then handles.
  void RunCipher(const std::string& path, ModalScript::Step step) {
    // Only queues the answers: Yes to the opening question, the file to pick, then the dialog
    // step. The command itself runs when the test calls Trigger afterwards.
    script_.Press(QMessageBox::Yes).PickFile(path).Then(std::move(step));
  }
  // A member, so that a dialog step can reach it and queue answers for the message boxes that its
  // own clicks bring up.
  ModalScript script_;
};

TEST_F(CipherDialogTest, RefusedPinsKeepTheDialogOpenWithThePinSelected) {
  const std::string path = files.Write("secret.txt", "A");
  struct Refusal {
    const char* pin;
    const char* message;
    QMessageBox::Icon icon;
  };
  // The first four are refused as not being integers in range of the field: a blank between
  // digits, a sign, 65536 (one more than 16 bits hold) and nothing at all. 10000 gets past that
  // check and fails the next, which has its own text and a warning icon.
  const Refusal refusals[] = {
      {"12 3", "整数値を入力してください。", QMessageBox::NoIcon},
      {"-1", "整数値を入力してください。", QMessageBox::NoIcon},
      {"65536", "整数値を入力してください。", QMessageBox::NoIcon},
      {"", "整数値を入力してください。", QMessageBox::NoIcon},
      {"10000", "0 と 9999 の２つ整数値を入力してください。", QMessageBox::Warning},
  };
  RunCipher(path, [&](QDialog& dialog) {
    auto* pin = Control<QLineEdit>(dialog, "120");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pin->text().toStdString(), "0");
    EXPECT_EQ(Control<QLineEdit>(dialog, "126")->text().toStdString(), path);
    EXPECT_TRUE(Checked(dialog, "127"));
    for (const Refusal& refusal : refusals) {
      SCOPED_TRACE(refusal.pin);
      const std::size_t before = script_.shown.size();
      // Must be queued before the click: the message box is modal and has to be answered before
      // Click returns.
      script_.Press(QMessageBox::Ok);
      pin->setText(QString::fromUtf8(refusal.pin));
      Click(dialog, "1");
      ASSERT_EQ(script_.shown.size(), before + 1);
      EXPECT_EQ(script_.shown.back().text.toStdString(), refusal.message);
      EXPECT_EQ(script_.shown.back().icon, refusal.icon);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.focusWidget(), pin);
      // The whole entry is selected, so the next key typed replaces it. For the empty PIN both
      // sides are empty.
      EXPECT_EQ(pin->selectedText(), pin->text());
    }
    pin->setText(QStringLiteral(" 42\t"));  // blanks around the digits are allowed
    Click(dialog, "128");
    script_.Press(QMessageBox::Ok);        // the completion message
    QTest::keyClick(pin, Qt::Key_Return);  // Enter means OK
  });
  Trigger(ID_FILE_CIPHER);
  // The question, the file choice and the PIN dialog make 3, the refusals 5, and the completion
  // message 1. A message too many or a dialog opened again would change the sum.
  ASSERT_EQ(script_.shown.size(), 3u + 5u + 1u);
  EXPECT_EQ(script_.shown.back().title.toStdString(), "復元終了");
  // The key depends on an addend kept in the profile as well as on the PIN, so it is derived here
  // in the same way instead of being written as a constant. The file is one byte long, so one call
  // of RestoreByte gives its whole expected content.
  const std::uint8_t key = DeriveKeyByte(42, LoadKeyAddend(*profile));
  EXPECT_EQ(files.Read("secret.txt"), std::string(1, static_cast<char>(RestoreByte('A', key))));
}

TEST_F(CipherDialogTest, EncryptingAsksThePinTwiceAndALongPathIsTaken) {
  // Longer than the old file box held: the path is the file's, not the box's.
  const std::filesystem::path dir = files.path() / std::string(120, 'd');
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "f.txt").string();
  WriteFileBytes(path, "A");
  RunCipher(path, [&](QDialog& dialog) {
    auto* pin = Control<QLineEdit>(dialog, "120");
    auto* again = Control<QLineEdit>(dialog, "129");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(again->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(dialog, "126")->text().toStdString(), path);
    // The two entries differ, so the first OK is refused. Correcting only the second is enough,
    // because the first keeps its 42.
    pin->setText(QStringLiteral("42"));
    again->setText(QStringLiteral("24"));
    script_.Press(QMessageBox::Ok);
    Click(dialog, "1");
    EXPECT_EQ(script_.shown.back().text.toStdString(),
              "暗証番号が一致しません。入力し直してください。");
    EXPECT_TRUE(dialog.isVisible());
    // The focus goes to the repeated entry, not to the first PIN box as it does for a malformed
    // PIN.
    EXPECT_EQ(dialog.focusWidget(), again);
    EXPECT_EQ(again->selectedText(), again->text());
    again->setText(QStringLiteral("42"));
    script_.Press(QMessageBox::Ok);  // the completion message
    Click(dialog, "1");
  });
  Trigger(ID_FILE_CIPHER);
  EXPECT_EQ(script_.shown.back().title.toStdString(), "暗号化終了");
  // Button 127 is checked when the dialog opens and is not changed here, so the byte is compared
  // with EncryptByte.
  const std::uint8_t key = DeriveKeyByte(42, LoadKeyAddend(*profile));
  EXPECT_EQ(ReadFileBytes(path), std::string(1, static_cast<char>(EncryptByte('A', key))));
}

TEST_F(CipherDialogTest, RestoringAsksThePinOnce) {
  const std::string path = files.Write("secret.txt", "A");
  RunCipher(path, [&](QDialog& dialog) {
    Click(dialog, "128");
    // Choosing 128 disables the second box, and OK is then accepted although that box was never
    // filled in.
    EXPECT_FALSE(Control<QLineEdit>(dialog, "129")->isEnabled());
    Control<QLineEdit>(dialog, "120")->setText(QStringLiteral("7"));
    script_.Press(QMessageBox::Ok);
    Click(dialog, "1");
  });
  Trigger(ID_FILE_CIPHER);
  EXPECT_EQ(script_.shown.back().title.toStdString(), "復元終了");
}

TEST_F(CipherDialogTest, AFileOverTheLimitIsRefusedWithTheLimitNamed) {
  // One byte over the limit is the smallest size that must be refused.
  const std::string path = files.Write("big.txt", std::string(kCipherMaxFileSize + 1, 'x'));
  script_.Press(QMessageBox::Yes).PickFile(path).Press(QMessageBox::Ok);
  Trigger(ID_FILE_CIPHER);
  // The question, the file choice and the refusal. A PIN dialog would have come between the last
  // two and made a fourth.
  ASSERT_EQ(script_.shown.size(), 3u) << "no PIN is asked";
  EXPECT_EQ(script_.shown[2].text.toStdString(),
            "ﾌｧｲﾙが大きすぎます。暗号化・復元できるのは 64,512 ﾊﾞｲﾄまでのﾌｧｲﾙです。");
  EXPECT_EQ(script_.shown[2].icon, QMessageBox::Warning);
  EXPECT_EQ(ReadFileBytes(path), std::string(kCipherMaxFileSize + 1, 'x'));
}

TEST_F(DialogTest, MessageBoxesSpeakJapanese) {
  ModalScript script;
  script.Then([](QDialog& dialog) {
    // The cast relies on the command opening its yes-or-no question before anything else, so that
    // the first modal dialog is a QMessageBox.
    auto& box = static_cast<QMessageBox&>(dialog);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
    box.button(QMessageBox::No)->click();
  });
  Trigger(ID_FILE_CIPHER);
}

TEST(AboutBox, FormatsMemoryAndDiskInWholeKilobytes) {
  // Kilobytes are rounded down: 2047 bytes are one short of 2 KB and show as 1.
  EXPECT_EQ(FormatKilobytes(2047), "1 KB 使用可能");
  EXPECT_EQ(FormatDiskSpace(std::nullopt), "使用可能スペースなし");
  EXPECT_EQ(FormatDiskSpace(10240), "10 KB 使用可能");
  EXPECT_EQ(AvailableDiskBytes("/nonexistent/directory"), std::nullopt);
  EXPECT_TRUE(AvailableMemoryBytes().has_value());
}

TEST_F(DialogTest, AboutBoxShowsTheVersionAndFreeSpace) {
  ModalScript script;
  script.Then([](QDialog& dialog) {
    // The amounts differ from machine to machine and from run to run, so only their form is
    // checked, from the first digit to the end of the text.
    const QRegularExpression kilobytes(QStringLiteral("^\\d+ KB 使用可能$"));
    EXPECT_TRUE(kilobytes.match(Control<QLabel>(dialog, "126")->text()).hasMatch());
    EXPECT_TRUE(kilobytes.match(Control<QLabel>(dialog, "125")->text()).hasMatch());
    EXPECT_TRUE(
        Control<QLabel>(dialog, "product")
            ->text()
            .contains(
                QStringLiteral("Ver.%1.%2").arg(KUVANE_VERSION_MAJOR).arg(KUVANE_VERSION_MINOR)));
    Click(dialog, "1");
  });
  Trigger(ID_APP_ABOUT);
  // The checks above sit inside the step and would pass unnoticed if no dialog opened, so the
  // count confirms that one did.
  EXPECT_EQ(script.shown.size(), 1u);
}

class DelListTest : public DialogTest {
 protected:
  std::int64_t Count(const char* section = "DEL_LIST") const {
    return profile->GetInt(section, "COUNT", -1);
  }
  std::string Entry(int index, const char* section = "DEL_LIST") const {
    return profile->GetString(section, "STRING" + std::to_string(index), "<none>");
  }
  static void Type(QDialog& dialog, const char* utf8) {
    auto* edit = Control<QLineEdit>(dialog, "120");
    edit->clear();
    // Goes in through TypeText, as a user's typing would, in contrast to the setText that some
    // tests use to place a text in one go.
    TypeText(edit, QString::fromUtf8(utf8));
  }
  static QStringList Items(QDialog& dialog) {
    QStringList items;
    auto* list = Control<QListWidget>(dialog, "119");
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }
  ModalScript script_;
};

TEST_F(DelListTest, TheEntryBoxHoldsEightyShiftJisBytes) {
  OpenSample();
  script_.Then([](QDialog& dialog) {
    auto* edit = Control<QLineEdit>(dialog, "120");
    TypeText(edit, QString(81, QLatin1Char('a')));
    EXPECT_EQ(edit->text().size(), 80);
    edit->clear();
    TypeText(edit, QString(41, QChar(u'あ')));
    EXPECT_EQ(edit->text().size(), 40) << "two bytes a character";
    edit->clear();
    // Starts one byte short of full. あ would need bytes 80 and 81, so it is refused whole and no
    // half character is left behind.
    edit->setText(QString(79, QLatin1Char('a')));
    TypeText(edit, QStringLiteral("あ"));
    EXPECT_EQ(edit->text().size(), 79) << "the 81st byte is refused";
    Click(dialog, "2");
  });
  Trigger(ID_DELETE_BY_LIST1);
}

TEST_F(DelListTest, AddingStoresTheSortedListAndRefusesBadEntries) {
  OpenSample();
  script_.Then([&](QDialog& dialog) {
    auto* edit = Control<QLineEdit>(dialog, "120");
    EXPECT_EQ(dialog.focusWidget(), edit);
    for (const char* entry : {"xyz", "abc", "abc"}) {
      Type(dialog, entry);
      Click(dialog, "121");
      EXPECT_TRUE(edit->text().isEmpty());
    }
    EXPECT_EQ(Items(dialog), QStringList({"abc", "abc", "xyz"}));
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Entry(0), "abc");
    EXPECT_EQ(Entry(2), "xyz");

    struct Refused {
      const char* text;
      const char* message;  // nullptr: nothing is shown
    };
    for (const Refused& refused :
         {Refused{" abc",
                  "スペースから始まる文字は入力できませんので、スペースの代わりに ~ "
                  "を入力してください"},
          Refused{"", "改行は入力できません．"}, Refused{"\tabc", nullptr}}) {
      SCOPED_TRACE(refused.text);
      const std::size_t before = script_.shown.size();
      if (refused.message != nullptr) script_.Press(QMessageBox::Ok);
      edit->setText(QString::fromUtf8(refused.text));
      Click(dialog, "121");
      if (refused.message != nullptr) {
        ASSERT_EQ(script_.shown.size(), before + 1);
        EXPECT_EQ(script_.shown.back().text.toStdString(), refused.message);
        EXPECT_EQ(script_.shown.back().title.toStdString(), "入力エラー");
        EXPECT_EQ(script_.shown.back().icon, QMessageBox::NoIcon);
      } else {
        EXPECT_EQ(script_.shown.size(), before);
      }
      EXPECT_EQ(edit->text().toStdString(), refused.text) << "the text stays";
      EXPECT_EQ(Count(), 3);
      EXPECT_EQ(dialog.focusWidget(), edit);
    }
    Click(dialog, "2");
  });
  Trigger(ID_DELETE_BY_LIST1);
  // Cancel keeps the additions and runs no pass; the option is stored however the dialog ends.
  EXPECT_EQ(Count(), 3);
  EXPECT_FALSE(view().files().converted);
  EXPECT_EQ(profile->GetInt("DEL_LIST", "DEL_NULL", -1), 0);
  EXPECT_EQ(Count("DEL_LIST2"), -1) << "list 2 untouched";
}

TEST_F(DelListTest, RemovingRestoresTheLastTakenValuesAndLeavesTheOldKey) {
  OpenSample();
  script_.Then([&](QDialog& dialog) {
    // The last press of 121 leaves the box empty and the option off. That is the state the removal
    // below goes back to, dropping "typed since" and the check mark.
    for (const char* entry : {"a", "b", "c"}) {
      Type(dialog, entry);
      Click(dialog, "121");
    }
    script_.Press(QMessageBox::Ok);
    Click(dialog, "123");  // nothing selected
    EXPECT_EQ(script_.shown.back().text.toStdString(), "削除する項目が選択されていません");
    EXPECT_EQ(script_.shown.back().title.toStdString(), "項目選択なし");

    Type(dialog, "typed since");
    Control<QCheckBox>(dialog, "130")->setChecked(true);
    auto* list = Control<QListWidget>(dialog, "119");
    // Row 1 is b, the middle of the three, so the removal has to move c up.
    list->setCurrentRow(1);
    Click(dialog, "123");
    EXPECT_EQ(Items(dialog), QStringList({"a", "c"}));
    EXPECT_TRUE(Control<QLineEdit>(dialog, "120")->text().isEmpty());
    EXPECT_FALSE(Control<QCheckBox>(dialog, "130")->isChecked());
    Click(dialog, "2");
  });
  Trigger(ID_DELETE_BY_LIST2);
  // The entries are written to STRING0 and STRING1, and STRING2 keeps its c. Whoever reads the
  // section must stop at COUNT and not look for the first key that is absent.
  EXPECT_EQ(Count("DEL_LIST2"), 2);
  EXPECT_EQ(Entry(0, "DEL_LIST2"), "a");
  EXPECT_EQ(Entry(1, "DEL_LIST2"), "c");
  EXPECT_EQ(Entry(2, "DEL_LIST2"), "c") << "the former last key stays beyond COUNT";
  // Cancelled after the check box changed, with no press of 121 since: the option stays off.
  EXPECT_EQ(profile->GetInt("DEL_LIST2", "DEL_NULL", -1), 0);
}

TEST_F(DelListTest, OkRunsThePassWithTheListAndStoresTheOption) {
  Open(files.Write("a.txt", Sjis("abc1\r\n\r\n カナ\r\nkeep\r\n")));
  script_.Then([&](QDialog& dialog) {
    Type(dialog, "abc");
    Click(dialog, "121");
    // Enter in the edit box adds its text, as 121 does, and leaves the dialog open.
    auto* edit = Control<QLineEdit>(dialog, "120");
    Type(dialog, "~カ");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Items(dialog), QStringList({"abc", "~カ"}));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(dialog.focusWidget(), edit);
    // A refused text stays in the box on Enter, with the dialog still open.
    script_.Press(QMessageBox::Ok);
    edit->setText(QString());
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(script_.shown.back().text.toStdString(), "改行は入力できません．");
    EXPECT_TRUE(dialog.isVisible());
    auto* del_null = Control<QCheckBox>(dialog, "130");
    del_null->setChecked(true);
    Type(dialog, "left in the box");
    // Enter with the focus off the edit box presses the default button 実行.
    del_null->setFocus(Qt::TabFocusReason);
    QTest::keyClick(del_null, Qt::Key_Return);
  });
  Trigger(ID_DELETE_BY_LIST1);
  EXPECT_EQ(ReadFileBytes(view().files().current_work), "keep\r\n");
  EXPECT_EQ(Count(), 2) << "text left in the box is not added";
  EXPECT_EQ(profile->GetInt("DEL_LIST", "DEL_NULL", -1), 1);
  EXPECT_EQ(view().settings().DelNullOption1, 1);
  EXPECT_EQ(Pane(1).toStdString(), "Bottom Line=1");
  // The dialog opens again with the stored list and the option checked.
  ModalScript again;
  again.Then([&](QDialog& dialog) {
    EXPECT_EQ(Items(dialog).size(), 2);
    EXPECT_EQ(Items(dialog).front().toStdString(), "abc");
    EXPECT_TRUE(Control<QCheckBox>(dialog, "130")->isChecked());
    Click(dialog, "2");
  });
  Trigger(ID_DELETE_BY_LIST1);
}

}  // namespace
}  // namespace kuvane::testing

namespace kuvane::testing {
namespace {

// Enter as a person presses it: to the control that has the focus.
void PressEnterOn(QWidget* control) {
  // ASSERT_NE returns from this function only, so after a missing control the calling test goes
  // on.
  ASSERT_NE(control, nullptr);
  // The focus has to move first, because what Enter does in these dialogs depends on the control
  // that holds it.
  control->setFocus(Qt::TabFocusReason);
  QTest::keyClick(control, Qt::Key_Return);
}

TEST_F(DialogTest, EnterOnAFocusedButtonPressesThatButton) {
  // A full-width letter, so that a conversion run by mistake would have something to work on.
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
    // A copy, not a reference: settings() gives access to the live object, which would otherwise
    // be compared with itself.
    const ConversionSettings before = view().settings();
    ModalScript script;
    if (c.cipher) script.Press(QMessageBox::Yes).PickFile(secret);
    // Enter goes to the cancel button. Were it passed to the default button instead, the width and
    // case passes would run and the checks below would fail.
    script.Then([](QDialog& dialog) { PressEnterOn(Control<QWidget>(dialog, "2")); });
    if (c.cipher) script.Press(QMessageBox::Ok);  // "中止します"
    Trigger(c.command);
    EXPECT_FALSE(frame->Action(ID_FILE_SAVE)->isEnabled()) << "no pass ran";
    EXPECT_EQ(view().settings(), before);
  }
  EXPECT_EQ(files.Read("secret.txt"), "A");
  EXPECT_EQ(files.Read("a.txt"), "\x82\x81\r\n");
}

TEST_F(DialogTest, EnterOnTheAddButtonOrInTheBoxAddsAndElsewhereRunsTheDefault) {
  Open(files.Write("a.txt", "abc\r\nxyz\r\nkeep\r\n"));
  ModalScript script;
  script.Then([](QDialog& dialog) {
    auto* entry = Control<QLineEdit>(dialog, "120");
    TypeText(entry, QStringLiteral("abc"));
    PressEnterOn(Control<QWidget>(dialog, "121"));
    EXPECT_TRUE(dialog.isVisible()) << "the add button, not 実行";
    EXPECT_EQ(Control<QListWidget>(dialog, "119")->count(), 1);
    TypeText(entry, QStringLiteral("xyz"));
    PressEnterOn(entry);
    EXPECT_TRUE(dialog.isVisible()) << "the box adds, not 実行";
    EXPECT_EQ(Control<QListWidget>(dialog, "119")->count(), 2);
    PressEnterOn(Control<QWidget>(dialog, "130"));  // the focus on no button: 実行
  });
  Trigger(ID_DELETE_BY_LIST1);
  EXPECT_EQ(ReadFileBytes(view().files().current_work), "keep\r\n");
}

}  // namespace
}  // namespace kuvane::testing

#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolBar>

namespace kuvane::testing {
namespace {

TEST_F(DialogTest, EveryGroupCaptionHasRoomForAllItsCharacters) {
  Open(files.Write("a.txt", "a\r\n"));
  ModalScript script;
  script.Then([](QDialog& dialog) {
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
      SCOPED_TRACE(box->title().toStdString());
      QStyleOptionGroupBox option;
      // initFrom fills in only what all widgets share. The title and the wanted part must be set
      // by hand, as the style works out the label's rectangle from this option.
      option.initFrom(box);
      option.text = box->title();
      option.subControls = QStyle::SC_GroupBoxLabel;
      const QRect label =
          box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
      // The room the style gives the label is compared with the width of the caption in the box's
      // own font, so a caption cut at the end fails.
      EXPECT_GE(label.width(), box->fontMetrics().horizontalAdvance(box->title()));
    }
    dialog.reject();
  });
  Trigger(ID_CONVERT_SYMBOL);
  ASSERT_EQ(script.shown.size(), 1u);
}

TEST_F(DialogTest, TheTabWidthGroupTakesTheFocusAtItsCheckedButton) {
  for (std::int16_t width : {2, 8, 10}) {
    view().settings().TabWidth = width;
    ModalScript script;
    // Declared outside the step, because the dialog and its focus widget are gone by the time
    // Trigger returns.
    QString focused;
    script.Then([&](QDialog& dialog) {
      focused = dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QString();
      dialog.reject();
    });
    Trigger(ID_TAB_WIDTH);
    // Widths go up by 2 and ids by 1 from 113, so 2 gives 113, 8 gives 116 and 10 gives 117.
    EXPECT_EQ(focused.toStdString(), std::to_string(112 + width / 2)) << width;
  }
}

TEST_F(DialogTest, TheDeletionListBoxBeepsAtACharacterShiftJisCannotHold) {
  Open(files.Write("a.txt", "a\r\n"));
  ModalScript script;
  // Stays at -1 if the step never runs, which makes the final check fail.
  int beeps = -1;
  script.Then([&](QDialog& dialog) {
    auto* entry = Control<QLineEdit>(dialog, "120");
    TypeText(entry, QStringLiteral("aあ"));
    // Taken after a and あ are in, so only the keys that follow are counted. 한 accounts for the one
    // beep, and b shows that the box still accepts text.
    const int before = frame->host().beeps();
    TypeText(entry, QStringLiteral("한"));
    TypeText(entry, QStringLiteral("b"));
    beeps = frame->host().beeps() - before;
    EXPECT_EQ(entry->text().toStdString(), "aあb");
    dialog.reject();
  });
  Trigger(ID_DELETE_BY_LIST1);
  EXPECT_EQ(beeps, 1);
}

TEST_F(DialogTest, CheckableMenuItemsShowTheirMarkNotTheirImage) {
  for (const CommandInfo& info : Commands()) {
    QAction* action = frame->Action(info.id);
    // Only commands with both a check mark and an image matter here, since the two compete for the
    // same place in the menu.
    if (!action->isCheckable() || action->icon().isNull()) continue;
    SCOPED_TRACE(info.id);
    EXPECT_FALSE(action->isIconVisibleInMenu());
    EXPECT_NE(frame->toolBar()->widgetForAction(action), nullptr) << "the toolbar keeps the image";
  }
}

TEST_F(DialogTest, ThePromptPaneHasRoomAtTheDefaultWidth) {
  // The checks on the panes hold for this width only, so another default width stops the test
  // here.
  ASSERT_EQ(frame->frameGeometry().width(), 620);
  QLabel* prompt = Control<QLabel>(*frame, "pane0");
  QLabel* lines = Control<QLabel>(*frame, "pane1");
  // Room for a count of ten digits. The pane may exceed that by its frame on both sides and 8
  // pixels of slack, and what it does not take is left to the prompt.
  const int needed =
      lines->fontMetrics().horizontalAdvance(QStringLiteral("Bottom Line=0000000000"));
  EXPECT_LE(lines->sizeHint().width(), needed + 2 * lines->frameWidth() + 8)
      << "a line pane takes what its count needs, not a share of the screen";
  EXPECT_GE(prompt->width(),
            prompt->fontMetrics().horizontalAdvance(QStringLiteral("ﾌｧｲﾙを新しい名前で保存")));
}

}  // namespace
}  // namespace kuvane::testing
