// The dialogs of radio groups: data exchange with the stored settings, each group bound to its own
// field, the tab order, the captions' room and the focus.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <vector>

#include "dialog_fixture.h"
#include "ui/radio_layouts.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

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
  settings.WidthOptions = {1, 3, -1, 0, 2};
  settings.SymbolOptions = {2, 1, 0, -1, 2, 1, 0};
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
  EXPECT_EQ(settings.WidthOptions, (WidthGroupOptions{2, 0, 1, 2, 0}));
  EXPECT_EQ(settings.SymbolOptions, (SymbolGroupOptions{0, 2, 1, 2, 1, 1, 2}));
}

TEST_F(DialogTest, RadioDialogsExchangeTheZeroBasedIndex) {
  OpenSample();
  ConversionSettings& settings = view().settings();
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

TEST_F(DialogTest, TabWidthDialogShowsTheStoredWidthAsItsButtonAndStoresTheChosenOne) {
  struct Case {
    std::int16_t stored;
    const char* checked;  // nullptr: no button
    const char* click;    // nullptr: none
    bool ok;
    std::int16_t result;
  };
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
        EXPECT_EQ(Checked(dialog, id), c.checked != nullptr && std::string(id) == c.checked) << id;
      }
      if (c.click != nullptr) Click(dialog, c.click);
      Click(dialog, c.ok ? "1" : "2");
    });
    Trigger(ID_TAB_WIDTH);
    EXPECT_EQ(view().settings().TabWidth, c.result);
  }
}

TEST_F(DialogTest, EveryGroupCaptionHasRoomForAllItsCharacters) {
  Open(files.Write("a.txt", "a\r\n"));
  ModalScript script;
  script.Then([](QDialog& dialog) {
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
      SCOPED_TRACE(box->title().toStdString());
      QStyleOptionGroupBox option;
      option.initFrom(box);
      option.text = box->title();
      option.subControls = QStyle::SC_GroupBoxLabel;
      const QRect label =
          box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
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
    QString focused;
    script.Then([&](QDialog& dialog) {
      focused = dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QString();
      dialog.reject();
    });
    Trigger(ID_TAB_WIDTH);
    EXPECT_EQ(focused.toStdString(), std::to_string(112 + width / 2)) << width;
  }
}

}  // namespace
}  // namespace kuvane::testing
