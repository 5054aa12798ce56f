// The deletion-list dialog: the entry box, adding and removing entries with what they store in
// the profile, Enter on its buttons, and OK running the pass.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <set>

#include "dialog_fixture.h"
#include "ui/del_list_dialog.h"
#include "ui/sjis_text.h"

namespace kuvane::testing {
namespace {

using namespace kuvane::ui;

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
    list->setCurrentRow(1);
    Click(dialog, "123");
    EXPECT_EQ(Items(dialog), QStringList({"a", "c"}));
    EXPECT_TRUE(Control<QLineEdit>(dialog, "120")->text().isEmpty());
    EXPECT_FALSE(Control<QCheckBox>(dialog, "130")->isChecked());
    Click(dialog, "2");
  });
  Trigger(ID_DELETE_BY_LIST2);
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

TEST_F(DialogTest, TheDeletionListBoxBeepsAtACharacterShiftJisCannotHold) {
  Open(files.Write("a.txt", "a\r\n"));
  ModalScript script;
  int beeps = -1;
  script.Then([&](QDialog& dialog) {
    auto* entry = Control<QLineEdit>(dialog, "120");
    TypeText(entry, QStringLiteral("aあ"));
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

}  // namespace
}  // namespace kuvane::testing
